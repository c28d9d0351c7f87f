// Quoting and wrapping at their limits, the header block and header values
// of a received message, the fields of a reply, the address buttons' steps
// and the key buttons' choices.
#include "address_tools.h"
#include "key_buttons.h"
#include "quoting.h"
#include "reply_fields.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace morvel;

namespace {
// n copies of c; with the default, a run with no blanks.
QString chars(int n, QChar c = u'x')
{
    return QString(n, c);
}
// n characters of words of four letters and a blank.
QString words(int n)
{
    // Puts a blank at each index 4 modulo 5, e.g. n = 7 gives "wwww ww". A trailing blank becomes
    // a letter, so n = 5 gives "wwwww" and the result never ends in a blank.
    QString s;
    while (s.size() < n)
        s += (s.size() % 5 == 4) ? u' ' : u'w';
    if (s.endsWith(u' '))
        s[s.size() - 1] = u'w';
    return s;
}
QStringList outLines(const QString &out)
{
    // Each output line must end with CR LF. The piece after the last one is checked empty and
    // dropped. Empty output yields an empty list.
    QStringList lines = out.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
    lines.removeLast();
    return lines;
}
} // namespace

TEST(Wrapping, QuoteAndSplitAtTheirLimits)
{
    struct Case {
        const char *name;
        QString text;
        QStringList quoted; // without the prefix
        QStringList split;
    };
    // In both strings the last blank is at index 74, because index 79 of the 80-character string
    // would be a blank and is turned into a letter.
    const QString w79 = words(79);
    const qsizetype lastBlank79 = w79.lastIndexOf(u' ');
    const QString w80 = words(80);
    const qsizetype lastBlank80 = w80.lastIndexOf(u' ');
    // quoteText wraps the quoted text at 78 characters and splitLongLines at 79. Where the line
    // has a blank, the cut falls at its last blank, which is dropped. Otherwise the word is cut,
    // e.g. 200 gives 78+78+44 and 79+79+42.
    const Case cases[] = {
        {"78 without blanks, line end", chars(78) + "\r\n", {chars(78)}, {chars(78)}},
        {"79 without blanks, line end", chars(79) + "\r\nz", {chars(78), chars(1), "z"}, {chars(79), "z"}},
        {"80 without blanks, line end", chars(80) + "\r\nz", {chars(78), chars(2), "z"}, {chars(79), chars(1), "z"}},
        {"79 with blanks, line end", w79 + "\r\nz",
         {w79.left(lastBlank79), w79.mid(lastBlank79 + 1), "z"}, {w79, "z"}},
        {"79 with blanks at the end", w79, {w79}, {w79}},
        {"80 with blanks, line end", w80 + "\r\nz",
         {w80.left(lastBlank80), w80.mid(lastBlank80 + 1), "z"},
         {w80.left(lastBlank80), w80.mid(lastBlank80 + 1), "z"}},
        {"200 without blanks", chars(200), {chars(78), chars(78), chars(44)}, {chars(79), chars(79), chars(42)}},
        {"last line without line end", "one\r\ntwo", {"one", "two"}, {"one", "two"}},
        {"empty line kept", "a\r\n\r\nb\r\n", {"a", "", "b"}, {"a", "", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList quoted;
        for (const QString &l : c.quoted)
            quoted << u'>' + l;
        EXPECT_EQ(outLines(quoteText(c.text, QStringLiteral(">"))), quoted);
        EXPECT_EQ(outLines(splitLongLines(c.text)), c.split);
    }
    // No character is lost when a long word is cut.
    QString numbered;
    for (int i = 0; i < 200; ++i)
        numbered += QChar(u'0' + i % 10);
    EXPECT_EQ(outLines(quoteText(numbered, QString())).join(QString()), numbered);
    // Empty input gives empty output, with no CR LF added.
    EXPECT_EQ(quoteText(QString(), QStringLiteral(">")), QString());
    EXPECT_EQ(splitLongLines(QString()), QString());
}

TEST(Wrapping, LineEndsOfOtherProgramsBecomeCrLf)
{
    // A lone LF and a lone CR each become CR LF, while an existing CR LF is left as one line end.
    EXPECT_EQ(withCrLf(QStringLiteral("a\nb\rc\r\nd")), QStringLiteral("a\r\nb\r\nc\r\nd"));
    EXPECT_EQ(quoteText(withCrLf(QStringLiteral("a\nb")), QStringLiteral("> ")), QStringLiteral("> a\r\n> b\r\n"));
}

TEST(ReceivedMessage, HeaderBlockBodyAndValues)
{
    const QString msg = QStringLiteral("X-Before: 1\r\nFrom: a@x\r\nSubject: Hi\r\n\r\nbody\r\n\r\nmore");
    const MessageParts p = cutMessage(msg);
    // The header is wrapped in a leading and a trailing CR LF. The body starts after the first
    // blank line and keeps any later blank lines.
    EXPECT_EQ(p.header, QStringLiteral("\r\nX-Before: 1\r\nFrom: a@x\r\nSubject: Hi\r\n"));
    EXPECT_EQ(p.body, QStringLiteral("body\r\n\r\nmore"));
    // Without a blank line everything is header, and it still gets both CR LFs.
    const MessageParts noBody = cutMessage(QStringLiteral("From: a@x\r\nSubject: Hi"));
    EXPECT_EQ(noBody.header, QStringLiteral("\r\nFrom: a@x\r\nSubject: Hi\r\n"));
    EXPECT_TRUE(noBody.body.isEmpty());
    // With only a lowercase "from:" no header is recognised, although the first message started
    // with another field before From.
    EXPECT_EQ(cutMessage(QStringLiteral("from: a@x\r\n\r\nbody")).header, QString());

    const QString header = QStringLiteral("\r\nMESSAGE-ID: <1@x>\r\nX-Note: Subject: inside\r\nSubject:  two  \r\n"
                                          "Folded: one\r\n two\r\n");
    // Field names match in any capitals, but only at a line start, so "Subject: " inside X-Note is
    // skipped. The value keeps the blanks after the prefix and ends at the line end, without its
    // folded continuation.
    EXPECT_EQ(GetHeaderField(header, QStringLiteral("Message-Id: ")), QStringLiteral("<1@x>"));
    EXPECT_EQ(GetHeaderField(header, QStringLiteral("Subject: ")), QStringLiteral(" two  ")); // at a line start only
    EXPECT_EQ(GetHeaderField(header, QStringLiteral("Folded: ")), QStringLiteral("one"));
    EXPECT_EQ(GetHeaderField(header, QStringLiteral("Missing: ")), QString());
    const QString longHeader = QStringLiteral("\r\nX-Long: ") + chars(1200) + QStringLiteral("\r\n");
    // A value is cut so that name and value together take 1000 characters: 1000 minus the 8 of
    // "X-Long: " is 992.
    EXPECT_EQ(GetHeaderField(longHeader, QStringLiteral("X-Long: ")).size(), 1000 - 8);
}

TEST(ReplyFields, AddressSubjectNewsgroupsAndReferences)
{
    const QString author = QStringLiteral("\r\nFrom: Anonymous <Use-Author-Address-Header@remailer.test>\r\n"
                                          "Author-Address: jo <AT> mail <DOT> example <DOT> org\r\n"
                                          "Date: Sat, 12 Dec 2026 10:00:00 -0000\r\nSubject: lunch\r\n");
    ReplyFields f = replyFields(author, false);
    // A From address of Use-Author-Address-Header@ sends the reply to Author-Address, where <AT>
    // and <DOT> become @ and . with the blanks around them removed.
    EXPECT_EQ(f.to, QStringLiteral("jo@mail.example.org"));
    // The attribution is "On ", the Date, two blanks, then the raw Author-Address and " wrote:".
    EXPECT_EQ(f.attribution, QStringLiteral("On Sat, 12 Dec 2026 10:00:00 -0000  jo <AT> mail <DOT> example <DOT> org"
                                            " wrote:\r\n"));
    EXPECT_EQ(f.subject, QStringLiteral("Re: lunch"));
    EXPECT_FALSE(f.newsgroups);
    EXPECT_FALSE(f.references);

    // Reply-To wins whatever From says; an empty Author-Address falls back to From.
    f = replyFields(author + QStringLiteral("Reply-To: list@example.org\r\n"), false);
    EXPECT_EQ(f.to, QStringLiteral("list@example.org"));
    f = replyFields(QStringLiteral("\r\nFrom: x <Use-Author-Address-Header@r.test>\r\nAuthor-Address: \r\n"), false);
    EXPECT_EQ(f.to, QStringLiteral("x <Use-Author-Address-Header@r.test>"));
    // With no Date, "On " is followed directly by the two blanks, giving three blanks before the
    // address.
    EXPECT_EQ(f.attribution, QStringLiteral("On   x <Use-Author-Address-Header@r.test> wrote:\r\n"));
    // "use-author-address-header@" in other capitals is an ordinary address.
    f = replyFields(QStringLiteral("\r\nFrom: use-author-address-header@r.test\r\nAuthor-Address: a <AT> b\r\n"), false);
    EXPECT_EQ(f.to, QStringLiteral("use-author-address-header@r.test"));

    // A subject that already holds re: in any capitals, anywhere, even after fwd:, is kept as it
    // is.
    for (const char *subject : {"Re: x", "RE: x", "x (was re: y)", "fwd:re:x"}) {
        f = replyFields(QStringLiteral("\r\nFrom: a@x\r\nSubject: ") + QLatin1String(subject) + "\r\n", false);
        EXPECT_EQ(f.subject, QLatin1String(subject));
    }
    // A missing subject still gets "Re: " with nothing after it.
    EXPECT_EQ(replyFields(QStringLiteral("\r\nFrom: a@x\r\n"), false).subject, QStringLiteral("Re: "));

    f = replyFields(QStringLiteral("\r\nFrom: a@x\r\nNewsgroups: alt.a, alt.b\r\n"), false);
    // Blanks around the commas are removed, and Followup-To, when present, replaces Newsgroups.
    EXPECT_EQ(f.newsgroups, QStringLiteral("alt.a,alt.b"));
    f = replyFields(QStringLiteral("\r\nFrom: a@x\r\nNewsgroups: alt.a, alt.b\r\nFollowup-To: alt.c , alt.d\r\n"), false);
    EXPECT_EQ(f.newsgroups, QStringLiteral("alt.c,alt.d"));
}

TEST(ReplyFields, ReferencesEndWithTheMessageIdAndNoHalfIdentifier)
{
    struct Case {
        const char *name;
        QString headers;
        // The most characters the References value may take.
        int keep;
        std::optional<QString> expected;
    };
    QString longRefs;
    // Twelve identifiers of 30 characters each, joined by blanks into 371 characters, longer than
    // either limit used below.
    for (int i = 0; i < 12; ++i)
        longRefs += QStringLiteral("<%1.abcdefghij@host.example> ").arg(1000 + i);
    longRefs = longRefs.trimmed();
    const Case cases[] = {
        {"none", "", 243, std::nullopt},
        {"message id only", "Message-Id: <m@x>\r\n", 243, QStringLiteral("<m@x>")},
        {"in-reply-to only", "In-Reply-To: <i@x>\r\n", 243, QStringLiteral("<i@x>")},
        {"references and id", "References: <a@x> <b@x>\r\nMessage-ID: <m@x>\r\n", 243,
         QStringLiteral("<a@x> <b@x>  <m@x>")}, // the empty In-Reply-To keeps its blank
        {"comma-separated references take a comma", "References: <a@x>,<b@x>\r\nIn-Reply-To: <i@x>\r\nMessage-Id: <m@x>\r\n",
         243, QStringLiteral("<a@x>,<b@x>,<i@x> <m@x>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(replyReferences(QStringLiteral("\r\n") + c.headers, c.keep), c.expected);
    }
    const QString header = QStringLiteral("\r\nReferences: ") + longRefs + QStringLiteral("\r\nMessage-Id: <m@x>\r\n");
    // Under either limit, identifiers are dropped from the front. Removing the 5 characters of
    // "<m@x>" must leave a tail of longRefs that starts at an identifier.
    for (int keep : {67, 243}) {
        SCOPED_TRACE(keep);
        const QString r = *replyReferences(header, keep);
        EXPECT_LE(r.size(), keep);
        EXPECT_TRUE(r.endsWith(QStringLiteral("<m@x>")));
        EXPECT_TRUE(r.startsWith(u'<')) << r.toStdString();
        EXPECT_TRUE(longRefs.endsWith(r.left(r.size() - 5).trimmed())) << "whole identifiers only";
    }
    // A reply with the second argument true uses the limit of 67.
    EXPECT_EQ(replyFields(header + QStringLiteral("From: a@x\r\n"), true).references->size(),
              replyReferences(header, 67)->size());
}

TEST(AddressButtons, SearchStepsThroughMatchesAndStartsOver)
{
    AddressEntries list;
    list[0] = QStringLiteral("alpha@one.test");
    list[1] = QStringLiteral("Rex@two.test");
    list[2] = QStringLiteral("bob@three.test");
    list[3] = QStringLiteral("lex@four.test");
    // A single NUL character is the end mark, so entry 5 after it is never searched.
    list[4] = QString(QChar(0));
    list[5] = QStringLiteral("ex@after-the-end.test");
    AddressSearch s;
    // Matching ignores capitals and looks anywhere in an entry. "alpha" holds no "ex", so Rex
    // comes first.
    EXPECT_EQ(searchAddress(list, s, 0, QStringLiteral("EX")), QStringLiteral("Rex@two.test"));
    // Giving back the last found text continues the same search after that entry.
    EXPECT_EQ(searchAddress(list, s, 0, QStringLiteral("Rex@two.test")), QStringLiteral("lex@four.test"));
    // At the end mark the search reports nothing and pos goes back to 0, so the next call starts
    // over at Rex.
    EXPECT_EQ(searchAddress(list, s, 0, QStringLiteral("lex@four.test")), std::nullopt); // stops at the end mark
    EXPECT_EQ(s.pos, 0);
    EXPECT_EQ(searchAddress(list, s, 0, QStringLiteral("lex@four.test")), QStringLiteral("Rex@two.test"));
    // Another row, or a row whose text was changed, starts a new search.
    EXPECT_EQ(searchAddress(list, s, 1, QStringLiteral("Rex@two.test")), QStringLiteral("Rex@two.test"));
    EXPECT_EQ(searchAddress(list, s, 1, QStringLiteral("bob")), QStringLiteral("bob@three.test"));
    EXPECT_EQ(searchAddress(list, s, 1, QStringLiteral("nobody")), std::nullopt);
    // Empty text matches the first entry.
    EXPECT_EQ(searchAddress(list, s, 2, QString()), QStringLiteral("alpha@one.test"));

    // A full list without an end mark stops after entry 1000.
    AddressEntries full;
    full.fill(QStringLiteral("x@y"));
    full[1000] = QStringLiteral("last@y");
    AddressSearch f;
    // Set up as if a search for "last" on row 0 had just found entry 999. The next step finds
    // entry 1000, and pos returns to 0 since the list ends there.
    f.row = 0;
    f.found = QStringLiteral("x@y");
    f.text = QStringLiteral("last");
    f.pos = 999;
    EXPECT_EQ(searchAddress(full, f, 0, QStringLiteral("x@y")), QStringLiteral("last@y"));
    EXPECT_EQ(f.pos, 0);
}

TEST(AddressButtons, ConcatenationBuildsNewestFirstAndRestartsOnAnotherRow)
{
    AddressConcat c;
    // The first press on a row only records the text. Each later press puts the new text in front
    // with a comma.
    EXPECT_EQ(concatAddress(c, 0, QStringLiteral("A")), std::nullopt);
    EXPECT_EQ(concatAddress(c, 0, QStringLiteral("B")), QStringLiteral("B,A"));
    EXPECT_EQ(concatAddress(c, 0, QStringLiteral("C")), QStringLiteral("C,B,A"));
    EXPECT_EQ(concatAddress(c, 1, QStringLiteral("D")), std::nullopt);
    EXPECT_EQ(c.text, QStringLiteral("D"));
    // An empty text on the row clears what was gathered, so E starts over and F gives "F,E".
    EXPECT_EQ(concatAddress(c, 1, QString()), std::nullopt);
    EXPECT_EQ(concatAddress(c, 1, QStringLiteral("E")), std::nullopt);
    EXPECT_EQ(concatAddress(c, 1, QStringLiteral("F")), QStringLiteral("F,E"));
}

TEST(KeyButtons, AddresseeAndEncryptPresses)
{
    struct Case {
        const char *to;
        const char *key;
    };
    // An address in angle brackets gives the bare address. A name alone is quoted once. Commas
    // become blanks. An unclosed < is dropped.
    const Case cases[] = {
        {"Bob Test <bob@example.org>", "bob@example.org"},
        {"Bob Test", "\"Bob Test\""},
        {"\"Bob Test\"", "\"Bob Test\""},
        {"a@x,b@y", "a@x b@y"},
        {"<open@x", "open@x"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(addresseeKey(QLatin1String(c.to)), QLatin1String(c.key)) << c.to;

    const QString a = QStringLiteral("bob@example.org");
    // The first element of the pair equal to what would be returned makes the press return empty;
    // the comment on 636 gives this as the key list.
    EXPECT_EQ(encryptPressValue(0, a, {"", ""}), a);
    EXPECT_EQ(encryptPressValue(0, a, {a, ""}), QString()); // second press: the key list
    EXPECT_EQ(encryptPressValue(0, QString(), {"", ""}), QString());
    // With the first argument 1, a non-empty first element of the pair is returned unless both
    // elements already hold it.
    EXPECT_EQ(encryptPressValue(1, a, {"0x1234ABCD", ""}), QStringLiteral("0x1234ABCD"));
    EXPECT_EQ(encryptPressValue(1, a, {"0x1234ABCD", "0x1234ABCD"}), QString());
    EXPECT_EQ(encryptPressValue(1, a, {"", ""}), a);
    EXPECT_EQ(encryptPressValue(1, a, {"", a}), QString());
    EXPECT_EQ(encryptPressValue(2, a, {"", ""}), QString()); // the archive always asks
}

TEST(KeyButtons, SignCandidateAndPresses)
{
    NymRows nyms;
    // Each row holds an address, an empty field and a key.
    nyms[0] = {"sam@nym.test", "", "0xAAAABBBB"};
    nyms[1] = {"keyless@nym.test", "", ""};
    nyms[3] = {"hidden@nym.test", "", "0xCCCCDDDD"}; // after the first empty name
    // A nym with a key gives that key, and one without a key gives its address. Rows after the
    // first empty name are not searched, so the hidden nym gives its address.
    EXPECT_EQ(signCandidate(QStringLiteral("sam@nym.test"), nyms), QStringLiteral("0xAAAABBBB"));
    EXPECT_EQ(signCandidate(QStringLiteral("keyless@nym.test"), nyms), QStringLiteral("keyless@nym.test"));
    EXPECT_EQ(signCandidate(QStringLiteral("hidden@nym.test"), nyms), QStringLiteral("hidden@nym.test"));
    EXPECT_EQ(signCandidate(QString(), nyms), QString());

    const QString k = QStringLiteral("0xAAAABBBB");
    EXPECT_EQ(signPressValue(0, k, {"", ""}), k);
    EXPECT_EQ(signPressValue(0, k, {k, ""}), QString());
    // With the first argument 1 and an empty candidate, the key in the pair's first element is
    // returned.
    EXPECT_EQ(signPressValue(1, QString(), {k, ""}), k); // the message's key is copied
    EXPECT_EQ(signPressValue(1, k, {k, k}), QString());
    EXPECT_EQ(signPressValue(1, k, {"", ""}), k);
    EXPECT_EQ(signPressValue(1, k, {"", k}), QString());
}
