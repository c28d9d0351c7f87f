// The run job file against golden files, the result block in each of its
// forms, and the signer look-up in the nym registry.
#include "run_job.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace morvel;

namespace {

// A missing golden file yields the text "missing fixture" rather than an empty array, so a
// comparison can never pass against empty output.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/messagebook/fixtures/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing fixture");
}

// Every field is set, and there are two remailer lines; this is the job the golden file
// run_job_type1.RUN matches. The tests change fields on copies of it.
RunJob type1Job()
{
    RunJob job;
    job.version = QStringLiteral("1.3.6");
    job.created = QStringLiteral("Sat, 12 Dec 2026 21:30:00 -0000");
    job.bookPath = QStringLiteral("/pf/Books/Letter.bk");
    job.mailPath = QStringLiteral("/pf/Books");
    job.workPath = QStringLiteral("/pf/work");
    job.pgpCommand = QStringLiteral("pgp +armorlines=0");
    job.wipeCommand = QStringLiteral("zapfile /3");
    job.handOver = u'S';
    job.remailers = {
        QStringLiteral("$alpha  (alpha)  alpha@remailer.invalid  cpunk pgp   00:12  99.9%  D LC  "),
        QStringLiteral("$beta   (beta)   beta@remailer.invalid   cpunk pgp   01:30  98.0%    LC  "),
    };
    return job;
}

} // namespace

// The second golden file covers a different wipe command, a mixmaster path, hand-over letter 'L'
// and an empty remailer list.
TEST(RunJobFile, MatchesTheGoldenFiles)
{
    EXPECT_EQ(formatRunJob(type1Job()), fixture(QStringLiteral("run_job_type1.RUN")));

    RunJob bare = type1Job();
    bare.wipeCommand = QStringLiteral("del");
    bare.mixmasterPath = QStringLiteral("/opt/mix");
    bare.handOver = u'L';
    bare.remailers.clear();
    EXPECT_EQ(formatRunJob(bare), fixture(QStringLiteral("run_job_no_remailers.RUN")));
}

// One remailer line is exactly PartMarker, and another embeds CR LF and MRV_BOOKSUCCESS. The
// output still equals the golden file and runJobLines still gives 16 lines, so such lines are left
// out. That matters because the result block is read only after the job's own lines.
TEST(RunJobFile, NeverWritesALineThatOpensTheResultBlock)
{
    RunJob job = type1Job();
    job.remailers.insert(1, PartMarker);
    job.remailers.insert(2, QStringLiteral("broken\r\nMRV_BOOKSUCCESS"));
    EXPECT_EQ(formatRunJob(job), fixture(QStringLiteral("run_job_type1.RUN")));
    EXPECT_EQ(runJobLines(job).size(), 16);
}

// The existing file holds 5000 bytes and is readable by others. Output equal to the golden file
// proves the old bytes are cut away. The permission checks show that only owner read and write
// remain. A path whose folder does not exist makes writeRunJob return false.
TEST(RunJobFile, IsWrittenAfreshForItsOwnerOnly)
{
    test::TempFolder d;
    const QString path = d.write(QStringLiteral("ABCD1234.RUN"), QByteArray(5000, 'x'));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(writeRunJob(path, type1Job()));
    EXPECT_EQ(d.read(QStringLiteral("ABCD1234.RUN")), fixture(QStringLiteral("run_job_type1.RUN")));
    const QFileDevice::Permissions p = QFileInfo(path).permissions();
    EXPECT_TRUE(p.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_FALSE(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ExeOwner));
    EXPECT_FALSE(writeRunJob(d.file(QStringLiteral("no/such/folder/X.RUN")), type1Job()));
}

// Each case appends a block after the 16 job lines. A success block is the marker, MRV_BOOKSUCCESS
// and two skipped lines; the status is the third line, or the single line when the block is cut
// after one. An error block skips two lines, then takes the message lines up to the next marker.
// In "error with C", code "7" and text "key not found" after that marker add "(key not found
// [7])". With "B" and a blank line, the raw message lines stay alone. A missing marker, an empty
// block or an unknown keyword all give Unknown.
TEST(RunResultBlock, EachFormAsTheWindowShowsIt)
{
    const QByteArray job = fixture(QStringLiteral("run_job_type1.RUN"));
    // The count is 16, the same number runJobLines gives for type1Job.
    const qsizetype jobLines = 16;
    struct Case {
        const char *name;
        QByteArray appended;
        RunResult::Kind kind;
        QString status;
        QString message;
    };
    const QString m = PartMarker;
    const QByteArray mk = PartMarker.toUtf8();
    const Case cases[] = {
        {"success", mk + "\r\nMRV_BOOKSUCCESS\r\nr1\r\nr2\r\nMail written: 2 hops\r\n", RunResult::Kind::Success,
         QStringLiteral("Mail written: 2 hops"), {}},
        {"success cut after one line", mk + "\r\nMRV_BOOKSUCCESS\r\nonly line\r\n", RunResult::Kind::Success,
         QStringLiteral("only line"), {}},
        {"error without C", mk + "\r\nMRV_BOOKERROR\r\ne1\r\ne2\r\nfirst\r\nsecond\r\n" + mk + "\r\nB\r\n\r\n",
         RunResult::Kind::Error, {}, QStringLiteral("first\r\nsecond\r\n")},
        {"error with C", mk + "\r\nMRV_BOOKERROR\r\ne1\r\ne2\r\nPGP failed\r\n" + mk + "\r\n7\r\nkey not found\r\n",
         RunResult::Kind::Error, {}, QStringLiteral("PGP failed\r\n(key not found [7])")},
        {"error cut short", mk + "\r\nMRV_BOOKERROR\r\ne1\r\n", RunResult::Kind::Error, {}, {}},
        {"no marker line", "MRV_BOOKSUCCESS\r\na\r\nb\r\nc\r\n", RunResult::Kind::Unknown, {}, {}},
        {"marker and nothing after", mk + "\r\n", RunResult::Kind::Unknown, {}, {}},
        {"unknown keyword", mk + "\r\nMRV_BOOKMAYBE\r\na\r\nb\r\nc\r\n", RunResult::Kind::Unknown, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder d;
        const QString path = d.write(QStringLiteral("T.RUN"), job + c.appended);
        const RunResult r = readRunResult(path, jobLines);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.message, c.message);
    }
    test::TempFolder d;
    // A file that does not exist is reported as NoJobFile, not as Unknown.
    EXPECT_EQ(readRunResult(d.file(QStringLiteral("gone.RUN")), jobLines).kind, RunResult::Kind::NoJobFile);
}

TEST(RunResultBlock, LinesThisRunWroteNeverPassForTheResult)
{
    // An older job file whose known-remailer lines held a marker and a fake
    // success: only what follows the job lines counts.
    QByteArray job = "MRV_BOOKRUN\r\n" + PartMarker.toUtf8() + "\r\nMRV_BOOKSUCCESS\r\nx\r\ny\r\nfake\r\n";
    job += PartMarker.toUtf8() + "\r\nMRV_BOOKERROR\r\ne1\r\ne2\r\nreal failure\r\n" + PartMarker.toUtf8() +
           "\r\n\r\n\r\n";
    test::TempFolder d;
    const QString path = d.write(QStringLiteral("T.RUN"), job);
    // The six job lines are MRV_BOOKRUN, the marker, MRV_BOOKSUCCESS, "x", "y" and "fake", so
    // reading starts at the second marker. The fake success inside the job lines is ignored, and
    // the later error is found.
    const RunResult r = readRunResult(path, 6);
    EXPECT_EQ(r.kind, RunResult::Kind::Error);
    EXPECT_EQ(r.message, QStringLiteral("real failure\r\n"));
}

// A From equal to a row's first column picks that row. The result's address is the row's second
// column. The key is its third column, or the From text when that is empty. The letter is 'E' when
// the seventh column is "True", else 'S' when the fifth is, else 'L'. A From that matches no row
// returns at once with 'L'. Sign and attachment keys are then not tried.
TEST(RunSignerLookup, FindsTheRowAsFromSignKeyAndAttachmentsSay)
{
    Table<QString, 201, 7> nyms{};
    nyms[0] = {QStringLiteral("first@nym.invalid"), QStringLiteral("pass one"), QStringLiteral("0xAAAA1111"), {},
               QStringLiteral("True"), {}, {}};
    nyms[1] = {QStringLiteral("second@nym.invalid"), QStringLiteral("pass two"), {}, {}, QStringLiteral("True"), {},
               QStringLiteral("True")};
    nyms[2] = {QStringLiteral("third@nym.invalid"), QStringLiteral("pass three"), QStringLiteral("0xBBBB2222"), {},
               {}, {}, {}};
    nyms[4] = {QStringLiteral("hidden@nym.invalid"), QStringLiteral("never"), QStringLiteral("0xCCCC"), {}, {}, {},
               {}}; // after the first empty name: never reached
    const QStringList noAttachments = {QString()};
    const QString signed2 = QStringLiteral("/a/doc.txt     ;Encode: PGP     ;Sign: bbbb2222");
    struct Case {
        const char *name;
        QString from, sign;
        QStringList attachments;
        QString address, key;
        QChar letter;
    };
    // Without a From, the sign text is matched case-insensitively as a substring of a key id or
    // name. The first row to match wins, and rows after the first empty name are never read. If it
    // finds no row, the ";Sign:" value of an attachment is tried instead.
    const Case cases[] = {
        {"from names a row, its key id wins", QStringLiteral("first@nym.invalid"), {}, noAttachments,
         QStringLiteral("pass one"), QStringLiteral("0xAAAA1111"), u'S'},
        {"from row without key id keeps the from text; E wins over S", QStringLiteral("second@nym.invalid"), {},
         noAttachments, QStringLiteral("pass two"), QStringLiteral("second@nym.invalid"), u'E'},
        {"from matches exactly only", QStringLiteral("FIRST@nym.invalid"), {}, noAttachments, {},
         QStringLiteral("FIRST@nym.invalid"), u'L'},
        {"from of no registered nym", QStringLiteral("nobody@nym.invalid"), QStringLiteral("0xAAAA1111"),
         {signed2, QString()}, {}, QStringLiteral("nobody@nym.invalid"), u'L'},
        {"sign key inside a key id, any case", {}, QStringLiteral("aaaa1111"), noAttachments,
         QStringLiteral("pass one"), QStringLiteral("aaaa1111"), u'S'},
        {"sign key inside a name: the first row wins", {}, QStringLiteral("nym.invalid"), noAttachments,
         QStringLiteral("pass one"), QStringLiteral("nym.invalid"), u'S'},
        {"sign key past the rows in use", {}, QStringLiteral("0xCCCC"), noAttachments, {}, {}, u'L'},
        {"attachment sign key when the text's finds none", {}, QStringLiteral("unknown"),
         {QStringLiteral("/a/plain.txt"), signed2, QString()}, QStringLiteral("pass three"),
         QStringLiteral("bbbb2222"), u'L'},
        {"nothing to sign", {}, {}, noAttachments, {}, {}, u'L'},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RunSigner s = findRunSigner(nyms, c.from, c.sign, c.attachments);
        EXPECT_EQ(s.address, c.address);
        EXPECT_EQ(s.key, c.key);
        EXPECT_EQ(s.handOver, c.letter);
    }
    // The tail joins address and key with one double quote, so an empty signer gives just the
    // quote. The temp prefix is "M" plus the job file name's first four characters: "QW12ER34.RUN"
    // gives "MQW12".
    EXPECT_EQ(runCommandTail({}), QStringLiteral("\""));
    EXPECT_EQ(runCommandTail({QStringLiteral("pass one"), QStringLiteral("0xAAAA1111"), u'S'}),
              QStringLiteral("pass one\"0xAAAA1111"));
    EXPECT_EQ(runTempPrefix(QStringLiteral("QW12ER34.RUN")), QStringLiteral("MQW12"));
}
