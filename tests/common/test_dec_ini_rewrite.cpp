// The DEC.INI rewrite over small files: the nym's key entry, its old block
// sets, other nyms' entries copied byte for byte, and the failures.
#include "dec_ini_rewrite.h"
#include "text_file.h"

#include <gtest/gtest.h>

using namespace morvel;

namespace {

// Every input begins with a comment line and the version line. The rewrite copies the lines up to
// and including the version line as they are, so each expected output starts with these bytes.
const QByteArray Head = "; Decrypt settings\r\n---versn=2.1\r\n";
// The nym's new block sets. They always go right after the version line, whatever old sets of the
// same account are dropped further down.
const QString NewSets = QStringLiteral("---block = nym@x.org (n.nbk) 12-Dec-26 10:00\r\np1\r\n---endblock");

DecIniNym nym(const QString &userId, const QString &pass = QStringLiteral("secret"))
{
    return {QStringLiteral("nym@x.org"), pass, userId, NewSets, QString()};
}

// What every rewrite puts right after the version line.
QByteArray newHead(const QString &prior = {})
{
    // With no prior sets, Head is followed by three CR LF pairs, NewSets, then three more pairs:
    // one after the sets and two after the empty prior text.
    return Head + "\r\n\r\n\r\n" + NewSets.toUtf8() + "\r\n" + prior.toUtf8() + "\r\n\r\n";
}

// Fails the test unless the rewrite succeeds, and returns its lines joined with CR LF so whole
// files can be compared byte for byte.
QByteArray rewritten(const QByteArray &file, const DecIniNym &n)
{
    const DecIniRewrite r = rewriteDecIni(splitByteLines(file), n);
    EXPECT_EQ(r.outcome, DecIniRewrite::Rewritten);
    return joinCrLf(r.lines);
}

// body goes after Head, and expected is compared after newHead(). added says whether the rewrite
// reports a new key entry appended at the end of the file.
struct Case {
    const char *name;
    QByteArray body; // after the version line
    QString userId;
    QByteArray expected; // after the new head
    bool added = false;
};

} // namespace

TEST(DecIniRewrite, KeyEntriesAndBlockSets)
{
    // A block set of another account with its end line in capitals. Every case that holds it
    // expects it copied unchanged.
    const QByteArray otherSet = "---prior = other@y.org (o.nbk)\r\nq1\r\n---ENDBLOCK\r\n";
    const QList<Case> cases = {
        {"key id line keeps its text, the passphrase line after blank lines is replaced",
         "\r\n  \r\n---KEYID=A1B2C3D4\r\n\r\n\r\n---keypass=old\r\nrest\r\n", "0xa1b2c3d4",
         "---KEYID=A1B2C3D4\r\n---KeyPass=secret\r\nrest\r\n"},
        {"a key id line followed by a block line gets a passphrase line between them",
         "---keyid=A1B2C3D4\r\n" + otherSet, "0xA1B2C3D4", "---keyid=A1B2C3D4\r\n---KeyPass=secret\r\n" + otherSet},
        {"a key id line that ends the file gets its passphrase line", "---keyid=A1B2C3D4", "0xA1B2C3D4",
         "---keyid=A1B2C3D4\r\n---KeyPass=secret\r\n"},
        {"a longer key id that begins with the same digits is another key",
         "---keyid=A1B2C3D4E5F60718\r\n---keypass=theirs\r\n", "0xA1B2C3D4",
         "---keyid=A1B2C3D4E5F60718\r\n---keypass=theirs\r\n\r\n---KeyID=A1B2C3D4\r\n---KeyPass=secret\r\n\r\n",
         true},
        {"without a key id, a passphrase already there adds nothing", "---keypass=secret\r\n", "Nym Key",
         "---keypass=secret\r\n"},
        {"without a key id and not there: a user id entry", "x\r\n", "Nym Key",
         "x\r\n\r\n#  KeyUserID: Nym Key  <nym@x.org>\r\n---KeyPass=secret\r\n\r\n", true},
        {"the nym's old sets go with the blank lines after them; others' stay byte for byte",
         "---block = nym@x.org (n.nbk) 1-Jan-26\r\nold\r\n---endblock\r\n\r\n" + otherSet +
             "---PRIOR =  nym@x.org\r\nolder\r\n---endblock x\r\n\r\nend \xe9\r\n",
         "0xA1B2C3D4", otherSet + "end \xe9\r\n\r\n---KeyID=A1B2C3D4\r\n---KeyPass=secret\r\n\r\n", true},
        {"an old set whose end line is the last line", "---block = nym@x.org\r\nold\r\n---endblock", "Nym Key",
         "\r\n#  KeyUserID: Nym Key  <nym@x.org>\r\n---KeyPass=secret\r\n\r\n", true},
        {"a set of a nym whose name only begins like this one's stays", "---block = nym@x.org.uk\r\n---endblock\r\n",
         "", "---block = nym@x.org.uk\r\n---endblock\r\n\r\n#  KeyUserID:   <nym@x.org>\r\n---KeyPass=secret\r\n\r\n",
         true},
    };
    // The same nym is rewritten over each body; only the user id differs between cases.
    for (const Case &c : cases) {
        const DecIniRewrite r = rewriteDecIni(splitByteLines(Head + c.body), nym(c.userId));
        EXPECT_EQ(r.outcome, DecIniRewrite::Rewritten) << c.name;
        EXPECT_EQ(joinCrLf(r.lines), newHead() + c.expected) << c.name;
        EXPECT_EQ(r.keyEntryAdded, c.added) << c.name;
    }
}

TEST(DecIniRewrite, ValuesStayOnTheirLines)
{
    // A passphrase, user id or account with a line break is written as its
    // first line only; prior sets keep their lines.
    DecIniNym n{QStringLiteral("nym@x.org\r\n---keyid=FFFF"), QStringLiteral("pa ss\r\n---versn=9"),
                QStringLiteral("Nym\nKey"), QString(), QStringLiteral("---prior = nym@x.org\r\nz\r\n---endblock")};
    // The sets are empty here, so the head has four CR LF pairs before the prior set. The third
    // pair after its end line is the blank line that opens the appended key entry.
    EXPECT_EQ(rewritten(Head, n), Head + "\r\n\r\n\r\n\r\n---prior = nym@x.org\r\nz\r\n---endblock\r\n\r\n\r\n"
                                         "#  KeyUserID: Nym  <nym@x.org>\r\n---KeyPass=pa ss\r\n\r\n");

    // An empty passphrase appends no key entry.
    const DecIniRewrite r = rewriteDecIni(splitByteLines(Head), nym(QStringLiteral("0xA1B2C3D4"), QString()));
    // With no passphrase nothing follows the new head, even though the user id is a key id.
    EXPECT_FALSE(r.keyEntryAdded);
    EXPECT_EQ(joinCrLf(r.lines), newHead());
}

TEST(DecIniRewrite, VersionAndFailures)
{
    // Lines up to the version line are copied as they are, LF ends become CR LF.
    DecIniRewrite r = rewriteDecIni(splitByteLines("a\nb\n---versn=1.5\n"), nym("0xA1B2C3D4", ""));
    // The version is read as a number from the text after "=".
    EXPECT_DOUBLE_EQ(r.version, 1.5);
    // Lines ended with LF alone are still split. The join writes CR LF after every line, including
    // the copied ones.
    EXPECT_TRUE(joinCrLf(r.lines).startsWith("a\r\nb\r\n---versn=1.5\r\n\r\n"));
    EXPECT_DOUBLE_EQ(rewriteDecIni(splitByteLines(Head), nym("")).version, 2.1);

    // The version line is matched in its exact case.
    r = rewriteDecIni(splitByteLines("---VERSN=2\r\nx\r\n"), nym(""));
    // A failed rewrite returns no lines at all rather than a partial file.
    EXPECT_EQ(r.outcome, DecIniRewrite::NoVersionLine);
    EXPECT_TRUE(r.lines.isEmpty());

    // The nym's old set has no end line before the file ends. This is NoEndBlock, unlike the table
    // case where the end line is the file's last line.
    r = rewriteDecIni(splitByteLines(Head + "---block = nym@x.org\r\nold\r\n"), nym(""));
    EXPECT_EQ(r.outcome, DecIniRewrite::NoEndBlock);
    EXPECT_TRUE(r.lines.isEmpty());

    // The hex after a 0x or 0X prefix is the key id; without the prefix the user id names no key
    // id and the result is empty.
    EXPECT_EQ(decIniKeyId(QStringLiteral("0XA1B2")), QStringLiteral("A1B2"));
    EXPECT_EQ(decIniKeyId(QStringLiteral("A1B2")), QString());
}
