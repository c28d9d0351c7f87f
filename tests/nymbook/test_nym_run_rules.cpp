// The nym run's plain rules: the job file, the remix class and checks, the
// test reply-block book and the message book path of a nym book.
#include "nym_run.h"
#include "reply_test_book.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// A file that fails to open records a failure naming the fixture and still returns the empty
// result of readAll, so the comparison that follows fails as well and nothing crashes.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/nymbook/fixtures/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// A remailer list line: address, bracketed name, padding to 10, history,
// latency, uptime, then the option letters with the class sixth.
QString remailerLine(const QString &name, QChar cls)
{
    // The padding is 10 minus the name's length, floored at zero. "alpha" gets 5 blanks,
    // "tenletters" gets none, and "longremailer" (12 characters) would get -2 and so also gets
    // none. The class letter always follows "LCPE" and comes before the closing '4'.
    return name.toLower() + QStringLiteral("@rem.test (") + name + QStringLiteral(") ") +
           QString(std::max<qsizetype>(0, 10 - name.size()), u' ') + QStringLiteral("555555555555  1:00 100  LCPE") +
           cls + u'4';
}

// The list covers the classes R, M and X, a blank class, a name of exactly 10 characters and one
// longer than 10. This lets remixClass be checked where the column offsets stop lining up.
const QStringList Remailers = {
    remailerLine("alpha", u'R'),        remailerLine("mike", u'M'),  remailerLine("xray", u'X'),
    remailerLine("plain", u' '),        remailerLine("longremailer", u'X'), // 12 characters
    remailerLine("tenletters", u'R'),
};

} // namespace

// The lookup ignores the letter case of the name, since "Alpha" finds alpha. An unknown name and a
// blank class both give an empty class.
TEST(NymRunRules, RemixClassComesFromTheOptionFieldOfTheMatchingLine)
{
    const struct {
        const char *name;
        const char *cls;
    } cases[] = {
        {"alpha", "R"}, {"Alpha", "R"}, {"mike", "M"}, {"plain", ""}, {"missing", ""},
        {"longremailer", "X"}, {"tenletters", "R"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(remixClass(Remailers, QLatin1String(c.name)), QLatin1String(c.cls)) << c.name;
    // The last matching line wins.
    EXPECT_EQ(remixClass(Remailers + QStringList{remailerLine("alpha", u'M')}, "alpha"), "M");
}

// Each chain starts with "Nym-Server" and ends with an empty line. ";Remix-To" is matched in any
// letter case. remixToWithoutX lists the hops carrying it whose class is not X, so Xray is left
// out and Alpha, Mike and Plain are listed. A chain of the nym-server hop alone is compliant.
TEST(NymRunRules, RemixChecksOfOneChain)
{
    const struct {
        QStringList chain;
        bool compliant;
        QStringList remixToWarnings;
    } cases[] = {
        {{"Nym-Server", "Alpha", "Mike", ""}, true, {}},
        {{"Nym-Server", "Mike", "Alpha", ""}, false, {}},           // an M hop cannot remix onward
        {{"Nym-Server", "Alpha", "Missing", ""}, false, {}},        // not in the list
        {{"Nym-Server", "Plain", ""}, false, {}},                   // last hop without a class
        {{"Nym-Server", "Longremailer", "Mike", ""}, true, {}},     // a 12-character name
        {{"Nym-Server", "Alpha     ;Remix-To", "Xray     ;REMIX-TO", "Mike", ""}, true, {"Alpha"}},
        {{"Nym-Server", "Mike     ;remix-to", "Plain     ;Remix-To", ""}, false, {"Mike", "Plain"}},
        {{"Nym-Server", ""}, true, {}},
    };
    for (const auto &c : cases) {
        const RemixFindings f = checkRemix(c.chain, Remailers);
        // The chain is joined with '|' so that a failure shows which case broke.
        EXPECT_EQ(f.compliant, c.compliant) << c.chain.join(u'|').toStdString();
        EXPECT_EQ(f.remixToWithoutX, c.remixToWarnings) << c.chain.join(u'|').toStdString();
    }
}

TEST(NymRunRules, JobFileMatchesTheGoldenFile)
{
    RunJob job;
    job.version = "1.3.6";
    job.created = "12/13/2026";
    job.bookPath = "/home/u/Nym Books/Acct.nbk";
    job.mailPath = "/home/u/Nym Books/";
    job.workPath = "/home/u/work dir";
    job.pgpCommand = "pgp +armorlines=0";
    job.wipeCommand = "zapfile /3";
    job.mixmasterPath = "/opt/mix";
    // The written file still matches the golden file, so this field leaves no trace in it.
    job.handOver = u'S'; // never written by a nym run
    // A list line equal to the marker would open a fake result block.
    job.remailers = {"alpha@rem.test (alpha)      555555555555  1:00 100  LCPER4", PartMarker, "MRV_BOOKSUCCESS"};
    TempFolder dir;
    ASSERT_TRUE(writeNymRunJob(dir.file("NRUN.RUN"), job));
    EXPECT_EQ(dir.read("NRUN.RUN"), fixture("nym_run_job.RUN"));
    // Twelve fixed lines, the "---RemailerList" header and the three list lines make 16. Without a
    // list, one empty line stands in its place, which makes 14 rather than 13.
    EXPECT_EQ(nymRunJobLines(job).size(), 16);

    job.remailers.clear();
    const QStringList lines = nymRunJobLines(job);
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[12], "---RemailerList");
    EXPECT_EQ(lines[13], "");
}

TEST(NymRunRules, WorkPathAndTemporaryPrefix)
{
    // The first non-empty path wins: the nym path, then the work path, then the program path.
    EXPECT_EQ(nymWorkPath("/nym work", "/work", "/prog"), "/nym work");
    EXPECT_EQ(nymWorkPath("", "/work", "/prog"), "/work");
    EXPECT_EQ(nymWorkPath("", "", "/prog"), "/prog");
    // "N" plus the first four characters of the given text: "AB12CD34" gives "NAB12".
    EXPECT_EQ(nymTempPrefix("AB12CD34"), "NAB12");
}

TEST(NymRunRules, TestBooksForTheThreeHeaderCases)
{
    ReplyTestBlock a;
    a.toHead = "Post-To:";
    a.to = "alt.anonymous.messages";
    a.xHead = {"Subject:", "Newsgroups:"};
    a.xHeadValue = {"Block test", "alt.test"};
    a.xxHead = {"X-Test: one", ""};
    a.remailers = {"Alpha     ;Latent-Time: +1:00     ;Encrypt-Key: secret", "Beta"};
    a.min = true;
    EXPECT_EQ(replyTestBookBytes(a, "1.3.6"), fixture("test_book_case_a.bk"));

    ReplyTestBlock b;
    b.toHead = "Anon-To:";
    b.to = "me@example.org";
    b.xHead = {"Subject:", "Newsgroups:"};
    b.xHeadValue = {"Hi", ""};
    // With diag set and no remailers, the book holds only the nym-server hop.
    b.diag = true; // only the nym-server hop: no remailer section
    EXPECT_EQ(replyTestBookBytes(b, "1.3.6"), fixture("test_book_case_b.bk"));

    ReplyTestBlock c;
    c.toHead = "Anon-To:";
    c.to = "me@example.org";
    c.xHead = {"Newsgroups:", "Subject:"};
    c.xHeadValue = {"x", "s"};
    c.xxHead = {"", "X-B: two"};
    c.remailers = {"Gamma     ;Remix-To"};
    EXPECT_EQ(replyTestBookBytes(c, "1.3.6"), fixture("test_book_case_c.bk"));

    // No value breaks a line or stands as the marker.
    c.to = "me@example.org\r\n---Remailers";
    c.xHeadValue = {PartMarker, "s"};
    const QStringList lines = QString::fromUtf8(replyTestBookBytes(c, "1.3.6")).split("\r\n");
    // The counts are pinned at six marker lines and one "---Remailers" line. An injected value
    // that became its own line would raise one of them.
    EXPECT_EQ(lines.count(PartMarker), 6);
    EXPECT_EQ(lines.count("---Remailers"), 1);
}

TEST(NymRunRules, MessageBookPathAndWhatATestBookMayReplace)
{
    // The extension is matched without regard to letter case and is replaced by ".bk". Dots
    // earlier in the name stay, and a name without an extension gets ".bk" appended.
    EXPECT_EQ(nymMessageBookPath("/home/u/Nym Books/Acct.nbk"), "/home/u/Nym Books/Acct.bk");
    EXPECT_EQ(nymMessageBookPath("/b/my.acct.NBK"), "/b/my.acct.bk");
    EXPECT_EQ(nymMessageBookPath("/b/noext"), "/b/noext.bk");

    TempFolder dir;
    // A missing file may be replaced, and so may a test book. A book whose first line is
    // MRV_MSGBOOK may not, and neither may any other text.
    EXPECT_TRUE(isReplaceableByTestBook(dir.file("none.bk")));
    dir.write("test.bk", fixture("test_book_case_c.bk"));
    EXPECT_TRUE(isReplaceableByTestBook(dir.file("test.bk")));
    dir.write("request.bk", "MRV_MSGBOOK\r\nx\r\ny\r\nVersion 1.3.6\r\nCreated 13-Dec-26\r\n---Settings\r\n");
    EXPECT_FALSE(isReplaceableByTestBook(dir.file("request.bk")));
    dir.write("other.txt", "hello\r\n");
    EXPECT_FALSE(isReplaceableByTestBook(dir.file("other.txt")));
}
