// Reading a message file for display: the "From " lines in front, the
// header block and its four-line short form, the body, the decryptor's
// numbers, in files with CR LF, LF and CR line ends.
#include "mailbox_addresses.h"
#include "message_display.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

using namespace morvel;

namespace {

// Envelope line naming the retrieval address; the cases below are written with CR LF and converted
// for each parameter.
const QByteArray Envelope = "From " + RetrievalFromAddress.toLatin1() + " Tue Dec  1 10:00:00 2026\r\n";

// The same text with other line ends.
QByteArray withEnds(QByteArray text, LineEnds ends)
{
    // Rewrites every CR LF as LF or as a lone CR; for CrLf the text comes back unchanged.
    if (ends == LineEnds::Lf)
        text.replace("\r\n", "\n");
    else if (ends == LineEnds::Cr)
        text.replace("\r\n", "\r");
    return text;
}

// Converts nothing: it only marks that the expected text is written in CR LF form.
QString crlf(const char *text)
{
    return QString::fromLatin1(text);
}

struct Case {
    const char *name;
    QByteArray file;
    QString header;      // HeaderText
    QString shortHeader; // ShortHeader
    QString body;        // Body in CR LF form
    QString status;      // statusSuffix
};

class MessageDisplayTable : public testing::TestWithParam<LineEnds> {};

TEST_P(MessageDisplayTable, ReadsEnvelopeHeadersAndTheWholeBody)
{
    const LineEnds ends = GetParam();
    const QByteArray decryptor = "From " + DecryptorFromAddress.toLatin1();
    // The header text begins with an empty line and ends with the header block's own empty line;
    // the short form lists Subject, To, Date and From in that order and is a bare CR LF when none
    // occurs. A decryptor line ending " 2.RBE.ab.cd" gives the suffix "  [2 Cv #ab]", " 2." alone
    // gives "  [2 Cv]", and the empty line after the decryptor line does not end the headers. In
    // the body one ">" is removed before "From", while "> From" stays.
    const QList<Case> cases = {
        {"full header",
         Envelope + "Received: by x\r\nFrom: a@example.org\r\nSubject: Hello\r\nDate: Tue, 1 Dec 2026\r\n"
                    "To: b@example.org\r\n\r\nline one\r\n\r\nline three\r\n",
         crlf("\r\nReceived: by x\r\nFrom: a@example.org\r\nSubject: Hello\r\nDate: Tue, 1 Dec 2026\r\n"
              "To: b@example.org\r\n\r\n"),
         crlf("Subject: Hello\r\nTo: b@example.org\r\nDate: Tue, 1 Dec 2026\r\nFrom: a@example.org\r\n"),
         crlf("line one\r\n\r\nline three\r\n"), QString()},
        {"no short-header key", Envelope + "X-Note: 1\r\n\r\nbody\r\n", crlf("\r\nX-Note: 1\r\n\r\n"), crlf("\r\n"),
         crlf("body\r\n"), QString()},
        {"decryptor line with a reply block",
         decryptor + " 2.RBE.ab.cd Tue Dec  1 10:00:00 2026\r\n\r\nSubject: s\r\n\r\nplain\r\n",
         crlf("\r\nSubject: s\r\n\r\n"), crlf("Subject: s\r\n"), crlf("plain\r\n"), QStringLiteral("  [2 Cv #ab]")},
        {"decryptor line alone", decryptor + " 2. Tue Dec  1 10:00:00 2026\r\nSubject: s\r\n\r\nplain",
         crlf("\r\nSubject: s\r\n\r\n"), crlf("Subject: s\r\n"), crlf("plain"), QStringLiteral("  [2 Cv]")},
        {"mboxrd lines unescaped", Envelope + "Subject: q\r\n\r\n>From here\r\n>>From there\r\n> From kept\r\n",
         crlf("\r\nSubject: q\r\n\r\n"), crlf("Subject: q\r\n"), crlf("From here\r\n>From there\r\n> From kept\r\n"),
         QString()},
        {"no body", Envelope + "Subject: only\r\n", crlf("\r\nSubject: only\r\n"), crlf("Subject: only\r\n"), QString(),
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const MessageDisplay m = readMessageDisplay(withEnds(c.file, ends));
        // Header and short header are compared without conversion, so they come out in CR LF form
        // whatever line ends the file has, while the body keeps the file's own.
        EXPECT_EQ(m.HeaderText, c.header);
        EXPECT_EQ(m.ShortHeader, c.shortHeader);
        EXPECT_EQ(m.Body, QString::fromLatin1(withEnds(c.body.toLatin1(), ends)));
        EXPECT_EQ(m.statusSuffix(), c.status);
        EXPECT_EQ(m.lineEnds, ends);
        // All these inputs are ASCII, so each reads as UTF-8.
        EXPECT_TRUE(m.utf8);
    }
}

TEST_P(MessageDisplayTable, ShownTextAndItsSplitWhateverTheLineEnds)
{
    const MessageDisplay m = readMessageDisplay(withEnds(
        Envelope + "From: a@example.org\r\nX-Other: 1\r\nSubject: Hi\r\n\r\nfirst\r\n\r\nsecond\r\n", GetParam()));
    const QString full = shownMessageText(m, true);
    // The full form drops the header text's leading empty line and shows every header in file
    // order; the short form shows only Subject then From; both use LF.
    EXPECT_EQ(full, QStringLiteral("From: a@example.org\nX-Other: 1\nSubject: Hi\n\nfirst\n\nsecond\n"));
    const QString brief = shownMessageText(m, false);
    EXPECT_EQ(brief, QStringLiteral("Subject: Hi\nFrom: a@example.org\n\nfirst\n\nsecond\n"));
    // The split finds the first empty line in the pane's form and others.
    for (const QString &text : {full, QString(full).replace(u'\n', QStringLiteral("\r\n")),
                                QString(full).replace(u'\n', QChar(0x2029))}) {
        // The split is checked on LF, CR LF and U+2029 separated forms; the header part keeps its
        // last line's end and the body starts after the first empty line.
        const ShownTextParts parts = splitShownText(text);
        ASSERT_TRUE(parts.found);
        EXPECT_EQ(parts.header, QStringLiteral("From: a@example.org\nX-Other: 1\nSubject: Hi\n"));
        EXPECT_EQ(parts.body, QStringLiteral("first\n\nsecond\n"));
    }
    EXPECT_FALSE(splitShownText(QStringLiteral("no empty line\nat all")).found);
}

TEST_P(MessageDisplayTable, AHeaderBlockPastTenThousandCharactersEndsThere)
{
    QByteArray file = Envelope + "Subject: long\r\n";
    // Each filler line is 74 to 76 characters, so the 200 of them pass 10000 characters well
    // before the empty line.
    for (int i = 0; i < 200; ++i)
        file += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray(60, 'x') + "\r\n";
    file += "\r\nbody\r\n";
    const MessageDisplay m = readMessageDisplay(withEnds(file, GetParam()));
    EXPECT_GE(m.HeaderText.size(), 10000);
    // The header block stops at the first line that takes it past 10000 characters, so it
    // overshoots by less than one filler line.
    EXPECT_LT(m.HeaderText.size(), 10000 + 80);
    // Everything not taken as header is the body, to the last byte.
    const qsizetype headerLines = m.HeaderText.count(QStringLiteral("\r\n")) - 1;
    const QString all = paneText(QString::fromLatin1(file));
    const QStringList lines = all.split(u'\n');
    // Skipping the envelope line and those header lines, the rest of the file's lines, remaining
    // filler included, must make up the body exactly.
    EXPECT_EQ(paneText(m.Body), lines.mid(1 + headerLines).join(u'\n'));
    EXPECT_TRUE(m.Body.endsWith(QString::fromLatin1(withEnds("\r\nbody\r\n", GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(LineEnds, MessageDisplayTable, testing::Values(LineEnds::CrLf, LineEnds::Lf, LineEnds::Cr),
                         [](const testing::TestParamInfo<LineEnds> &info) {
                             // Names the instances CrLf, Lf and Cr so a failure shows which line
                             // ends were in use.
                             return info.param == LineEnds::CrLf ? "CrLf" : info.param == LineEnds::Lf ? "Lf" : "Cr";
                         });

TEST(MessageDisplay, HostileTextStaysText)
{
    // Markup in the header and body must stay literal text.
    QByteArray file = Envelope + "Subject: <b>bold</b>\r\n\r\n<img src=\"file:///etc/passwd\">\r\n";
    file += QByteArray("nul[") + '\0' + "] caf\xe9 \x93quoted\x94\r\n";
    const MessageDisplay m = readMessageDisplay(file);
    // The bytes 0xE9, 0x93 and 0x94 are not valid UTF-8, so the file is decoded as Windows-1252,
    // giving é and curly quotes, and the NUL byte stays a character.
    EXPECT_FALSE(m.utf8);
    EXPECT_EQ(m.ShortHeader, QStringLiteral("Subject: <b>bold</b>\r\n"));
    EXPECT_EQ(m.Body, QStringLiteral("<img src=\"file:///etc/passwd\">\r\nnul[") + QChar(0)
                          + QStringLiteral("] caf\u00e9 \u201cquoted\u201d\r\n"));
}

TEST(MessageDisplay, AFileOfOnlyFromLines)
{
    const MessageDisplay m = readMessageDisplay(Envelope + "\r\n");
    // With only the envelope and an empty line, header and short header are each a bare CR LF and
    // the envelope keeps the empty line.
    EXPECT_EQ(m.HeaderText, QStringLiteral("\r\n"));
    EXPECT_EQ(m.ShortHeader, QStringLiteral("\r\n"));
    EXPECT_TRUE(m.Body.isEmpty());
    EXPECT_EQ(m.envelope, QString::fromLatin1(Envelope + "\r\n"));
}

} // namespace
