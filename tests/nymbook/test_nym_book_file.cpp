// The nym book file: golden files of an empty and a full book, the round
// trip, books written by hand the old way, what the reader refuses, the
// one-line rule for values, and a writer killed part-way.
#include "nym_book.h"
#include "nym_book_sample.h"
#include "shared_state.h"
#include "spawn_child.h"
#include "temp_folder.h"
#include "text_file.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace morvel;
using morvel::test::ChildGuard;
using morvel::test::TempFolder;

namespace {

// Returns the bytes of a golden file from the test data folder. If the file cannot be opened it
// returns an empty array, so a missing fixture shows up as a mismatch instead of a crash.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/nymbook/fixtures/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the same fixture path as fixture(), but returns the path itself. Tests pass it to
// readNymBookFile so that the read from disk is also exercised.
QString fixturePath(const QString &name)
{
    return QStringLiteral(TEST_DATA_DIR "/nymbook/fixtures/") + name;
}

// Writes with the golden files' fixed version and date. The bytes then depend only on the book and
// wipeTemp, which lets them be compared byte for byte.
QByteArray write(const NymBook &book, bool wipeTemp = false)
{
    return nymBookBytes(book, wipeTemp, test::GoldenVersion, test::GoldenDate);
}

// Decodes the bytes as UTF-8, splits them into lines and parses them. current is the book the read
// starts from; keepFields decides whether fields the file does not name keep their values from
// current.
NymBookReadResult parse(const QByteArray &bytes, const NymBook &current = {}, bool keepFields = false)
{
    return parseNymBook(splitLines(QString::fromUtf8(bytes)), current, keepFields);
}

} // namespace

// An empty book must produce exactly the empty golden file, so any change to the writer's layout
// fails here first.
TEST(NymBookFile, AnEmptyBookWritesTheGoldenFile)
{
    EXPECT_EQ(write(NymBook{}), fixture(QStringLiteral("all_empty.nbk")));
}

TEST(NymBookFile, AFullBookRoundTripsAndStaysByteIdenticalFromItsSecondWrite)
{
    const NymBook full = test::populatedNymBook();
    // The first write turns WipeTemp on. Because the read does not bring it back, expected below
    // does not carry it.
    const QByteArray first = write(full, true);
    EXPECT_EQ(first, fixture(QStringLiteral("populated.nbk")));

    const NymBookReadResult read = parse(first);
    // This is ASSERT rather than EXPECT because every later check reads read.book, which means
    // nothing after a failed parse.
    ASSERT_EQ(read.status, NymBookReadStatus::Read);
    // What changes on the way: the Active texts lose their blank, the
    // greyed switch comes back off; WipeTemp is no part of the book.
    NymBook expected = full;
    // Blocks 1 and 2 come back with Active normalised to "1" and "0". Switch 3 is cleared.
    expected.BlockFields[1][ColActive] = QStringLiteral("1");
    expected.BlockFields[2][ColActive] = QStringLiteral("0");
    expected.Switches[3] = 0;
    // Blocks 3 to 19 come back with Active "0". Block 20 stays as the sample has it.
    for (int b = 3; b <= 19; ++b)
        expected.BlockFields[b][ColActive] = QStringLiteral("0");
    EXPECT_EQ(read.book, expected);
    // The 50-entry chain came back whole, without an end mark.
    EXPECT_EQ(blockChain(read.book, 1).size(), 50);
    // A header value and a comment that contain further ": " must come back whole, not cut at a
    // later colon.
    EXPECT_EQ(read.book.BlockFields[1][ColXHeadVal1], QStringLiteral("Re: a subject: with colons"));
    EXPECT_EQ(read.book.BlockFields[1][ColComment], QStringLiteral("note: keep: this whole"));

    // The second write differs from the first because the read normalised the book. From then on
    // write and read reach a fixed point: the next read gives the same book, and the third write
    // matches the second byte for byte.
    const QByteArray second = write(read.book, true);
    EXPECT_NE(second, first);
    const NymBookReadResult again = parse(second);
    ASSERT_EQ(again.status, NymBookReadStatus::Read);
    EXPECT_EQ(again.book, read.book);
    EXPECT_EQ(write(again.book, true), second);
}

TEST(NymBookFile, NymCommandsLine)
{
    NymBook b;
    // The seven switches stand in order for acksend, signsend, cryptrecv, fixedsize, fingerkey,
    // nobcc and disable. Here 1 writes "+" and 0 writes "-".
    b.Switches = {1, 0, 1, 0, 0, 0, 0};
    b.Name = QStringLiteral("Alias");
    EXPECT_EQ(nymCommandsText(b), QStringLiteral("create? +acksend -signsend +cryptrecv -fixedsize -fingerkey -nobcc "
                                                 "-disable name=\"Alias\""));
    // With Delete set, the line starts with "delete" instead of "create?". A value of 2 writes "-"
    // just as 0 does. An NC made only of blanks leaves the name part as it was.
    b.Delete = true;
    b.Switches = {2, 2, 2, 2, 2, 2, 1};
    b.NC = QStringLiteral("   ");
    EXPECT_EQ(nymCommandsText(b), QStringLiteral("delete -acksend -signsend -cryptrecv -fixedsize -fingerkey -nobcc "
                                                 "+disable name=\"Alias\""));
}

TEST(NymBookFile, ABookWrittenTheOldWayReadsWithTheSwitchesTakenBeforeTheName)
{
    NymBook current;
    current.settings.Replay = true; // no "---Settings": the settings stay
    current.settings.Mix = true;
    // These values let the checks tell file values from leftovers. With keepFields false, NymComm
    // and From are overwritten and block 5's To comes back empty.
    current.NymComm = 0;
    current.From = QStringLiteral("old@example");
    current.BlockFields[5][ColTo] = QStringLiteral("reset by the read");
    const NymBookReadResult read =
        readNymBookFile(fixturePath(QStringLiteral("windows_1252_no_settings.nbk")), current, false);
    ASSERT_EQ(read.status, NymBookReadStatus::Read);
    const NymBook &b = read.book;
    EXPECT_EQ(b.From, QStringLiteral("ren\u00e9@nym.example"));
    // The "+nobcc +disable" text stays inside the name value.
    EXPECT_EQ(b.Name, QStringLiteral("Ren\u00e9 +nobcc +disable"));
    EXPECT_EQ(b.UserID, QStringLiteral("0xCAFE"));
    EXPECT_EQ(b.SendKey, 1);
    EXPECT_EQ(b.NymComm, 1);
    EXPECT_TRUE(b.Delete);
    EXPECT_EQ(b.ReplyBlock, 1);
    // "+nobcc" and "+disable" in the name set nothing.
    EXPECT_EQ(b.Switches, (std::array<int, 7>{0, 1, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(b.settings.Replay);
    EXPECT_TRUE(b.settings.Mix);
    // Blocks in any order; blocks 0 and 21 are skipped and disturb nothing.
    EXPECT_EQ(b.BlockFields[3][ColActive], QStringLiteral("1"));
    EXPECT_EQ(b.BlockFields[3][ColTo], QStringLiteral("three@example"));
    EXPECT_EQ(blockChain(b, 3), (QStringList{"Nym-Server", "alpha"}));
    EXPECT_EQ(b.BlockFields[1][ColActive], QStringLiteral("0"));
    EXPECT_EQ(b.BlockFields[1][ColToHead], QStringLiteral("Post-To:"));
    EXPECT_EQ(b.BlockFields[1][ColComment], QStringLiteral("first"));
    EXPECT_TRUE(b.BlockFields[5][ColTo].isEmpty());
    // Numbers 1 to NymBlockCount cover every block a read may fill, and the values from the
    // skipped blocks 0 and 21 must appear in none of them.
    for (int n = 1; n <= NymBlockCount; ++n) {
        EXPECT_NE(b.BlockFields[n][ColTo], QStringLiteral("zero@example"));
        EXPECT_NE(b.BlockFields[n][ColComment], QStringLiteral("twenty-one"));
    }
    // BlockFields has an index 0, but block 0's To must not land there.
    EXPECT_TRUE(b.BlockFields[0][ColTo].isEmpty());
}

TEST(NymBookFile, SettingsSectionSetsEveryBoxAndIgnoresWipeTemp)
{
    NymBook current;
    // Almost every box is set before the read. The result of only Min and Queue being true then
    // shows that the section sets each box rather than keeping old values.
    current.settings = {true, false, true, true, false, true, true};
    const NymBookReadResult read =
        readNymBookFile(fixturePath(QStringLiteral("settings_with_wipetemp_lf.nbk")), current, false);
    ASSERT_EQ(read.status, NymBookReadStatus::Read);
    NymBookSettings expected;
    expected.Min = true;
    expected.Queue = true;
    // The expected value is a default NymBookSettings with only Min and Queue set. Every other box
    // comes back false, and the file's WipeTemp line sets none of them.
    EXPECT_EQ(read.book.settings, expected);
    // The file name says it uses LF line ends. Reading From shows that the header after the
    // settings still parses.
    EXPECT_EQ(read.book.From, QStringLiteral("lf@nym.example"));
}

TEST(NymBookFile, TheFirstActivationReadKeepsWhatTheFileDoesNotName)
{
    NymBook current;
    current.UserID = QStringLiteral("kept");
    current.BlockFields[7][ColComment] = QStringLiteral("kept too");
    // The book has the magic line, three free lines and a header that names only From, closed by a
    // blank line.
    const QByteArray bytes = "MRV_NYMBOOK\r\n1\r\n2\r\n3\r\n---Header\r\nFrom: a@b\r\n\r\n";
    // With keepFields true, UserID and block 7's comment are absent from the file and so keep
    // their values from current.
    const NymBookReadResult kept = parse(bytes, current, true);
    ASSERT_EQ(kept.status, NymBookReadStatus::Read);
    EXPECT_EQ(kept.book.UserID, QStringLiteral("kept"));
    EXPECT_EQ(kept.book.BlockFields[7][ColComment], QStringLiteral("kept too"));
    // With keepFields false, the same absent fields start out empty.
    const NymBookReadResult reset = parse(bytes, current, false);
    EXPECT_TRUE(reset.book.UserID.isEmpty());
    EXPECT_TRUE(reset.book.BlockFields[7][ColComment].isEmpty());
}

TEST(NymBookFile, RefusalsAndReadErrors)
{
    // This is a valid start: the magic line followed by three free lines. Each read-error case
    // appends a section to it.
    const QByteArray head = "MRV_NYMBOOK\r\nt\r\nd\r\nv\r\n";
    struct Case {
        const char *name;
        QByteArray bytes;
        NymBookReadStatus status;
        QString error;
    };
    const QString pastEnd = QStringLiteral("Input past end of file");
    // The magic line must match exactly, in upper case and with no trailing blank; otherwise the
    // result is NotANymBook with no error text. A file that stops inside any section fails with
    // pastEnd. SendKey 5 and Reply-Block -1 give Invalid property value, and a non-numeric Delete
    // gives Type mismatch.
    const Case cases[] = {
        {"trailing blank", "MRV_NYMBOOK \r\n---Header\r\n\r\n", NymBookReadStatus::NotANymBook, {}},
        {"lower case", "mrv_nymbook\r\n", NymBookReadStatus::NotANymBook, {}},
        {"empty file", "", NymBookReadStatus::NotANymBook, {}},
        {"a message book", "MRV_MSGBOOK\r\n", NymBookReadStatus::NotANymBook, {}},
        {"ends in settings", head + "---Settings\r\nMin\r\n", NymBookReadStatus::Failed, pastEnd},
        {"ends in header", head + "---Header\r\nFrom: a\r\n", NymBookReadStatus::Failed, pastEnd},
        {"ends at block number", head + "---Reply-Block\r\n", NymBookReadStatus::Failed, pastEnd},
        {"ends in block", head + "---Reply-Block\r\nNumber: 2\r\nActive: 1\r\n", NymBookReadStatus::Failed, pastEnd},
        {"ends in chain", head + "---Reply-Block\r\nNumber: 2\r\nRemailers: \r\nNym-Server\r\n",
         NymBookReadStatus::Failed, pastEnd},
        {"SendKey 5", head + "---Header\r\nSendKey: 5\r\n\r\n", NymBookReadStatus::Failed,
         QStringLiteral("Invalid property value")},
        {"Reply-Block -1", head + "---Header\r\nReply-Block: -1\r\n\r\n", NymBookReadStatus::Failed,
         QStringLiteral("Invalid property value")},
        {"Delete maybe", head + "---Header\r\nDelete: maybe\r\n\r\n", NymBookReadStatus::Failed,
         QStringLiteral("Type mismatch")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const NymBookReadResult r = parse(c.bytes);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error, c.error);
    }
    // Values that are accepted: numbers with blanks, a numeric Delete.
    const NymBookReadResult ok =
        parse(head + "---Header\r\nSendKey:   2 \r\nDelete: -1\r\nNymComm: 1.4\r\nKey without colon\r\n\r\n");
    ASSERT_EQ(ok.status, NymBookReadStatus::Read);
    // SendKey "  2 " is trimmed to 2, and NymComm 1.4 comes out as 1. The line without a colon
    // does not fail the read.
    EXPECT_EQ(ok.book.SendKey, 2);
    EXPECT_EQ(ok.book.NymComm, 1);
    EXPECT_TRUE(ok.book.Delete);

    TempFolder d;
    // A path in an empty temporary folder gives Missing, which is distinct from NotANymBook.
    EXPECT_EQ(readNymBookFile(d.file(QStringLiteral("gone.nbk")), {}, false).status, NymBookReadStatus::Missing);
}

TEST(NymBookFile, ALineBreakInAValueNeverOpensASection)
{
    NymBook b;
    // Each value hides a section header or a key behind a CR, LF or CRLF. The writer must keep
    // every value on one line so that none of them is read as a line of its own.
    b.From = QStringLiteral("a@b\r\n---Settings\r\nMix");
    b.Name = QStringLiteral("Ann\n---Reply-Block");
    b.BlockFields[1][ColComment] = QStringLiteral("c\rNumber: 2");
    // With PartMarker as its value, To comes back empty after the round trip.
    b.BlockFields[1][ColTo] = PartMarker;
    b.BlockChains[1][0] = QStringLiteral("Nym-Server");
    b.BlockChains[1][1] = QStringLiteral("hop\n---Header");
    b.BlockChains[1][2] = QStringLiteral("after");
    const QByteArray bytes = write(b);
    // Twenty block headers means one per block, so no value added another header; the one Settings
    // header is the writer's own.
    EXPECT_EQ(bytes.count("---Reply-Block"), 20);
    EXPECT_EQ(bytes.count("---Settings"), 1);
    const NymBookReadResult r = parse(bytes);
    ASSERT_EQ(r.status, NymBookReadStatus::Read);
    // Each value is kept only up to its first line break. The rest is dropped rather than read as
    // a new line.
    EXPECT_EQ(r.book.From, QStringLiteral("a@b"));
    EXPECT_EQ(r.book.Name, QStringLiteral("Ann"));
    EXPECT_FALSE(r.book.settings.Mix);
    EXPECT_EQ(r.book.BlockFields[1][ColComment], QStringLiteral("c"));
    EXPECT_TRUE(r.book.BlockFields[1][ColTo].isEmpty());
    // The chain keeps three entries, and the second one is cut at its line break.
    EXPECT_EQ(blockChain(r.book, 1), (QStringList{"Nym-Server", "hop", "after"}));
}

TEST(NymBookFile, WrittenForItsOwnerOnly)
{
    TempFolder d;
    const QString path = d.write(QStringLiteral("Acct.nbk"), "old");
    // The old file is made readable by others, so the check below shows the write sets the mode
    // itself rather than inheriting it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_TRUE(writeNymBookFile(path, write(NymBook{})));
    const QFileDevice::Permissions perms = QFile::permissions(path);
    EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // 0x00FF covers the group and other bits of QFileDevice::Permissions.
    EXPECT_EQ(perms & 0x00FF, 0) << "group and others may neither read nor write";
    EXPECT_EQ(d.read(QStringLiteral("Acct.nbk")), fixture(QStringLiteral("all_empty.nbk")));
    // Writing into a folder that does not exist returns false.
    EXPECT_FALSE(writeNymBookFile(d.file(QStringLiteral("no/such/folder/A.nbk")), "x"));
}

namespace {
// Spawns the writer child with the path, a mode and an optional third argument, and returns its
// pid. Callers treat a value above 0 as started.
pid_t startWriter(const QString &path, const char *mode, const char *bytes = nullptr)
{
    QList<QByteArray> arguments{path.toLocal8Bit(), mode};
    if (bytes)
        arguments.append(bytes);
    return test::spawnChild(NYM_BOOK_WRITER_CHILD, arguments);
}
} // namespace

TEST(NymBookFile, AWriterKilledPartWayLeavesTheOldOrTheNewFileWhole)
{
    TempFolder d;
    const QByteArray old = fixture(QStringLiteral("populated.nbk"));
    const QString path = d.write(QStringLiteral("Acct.nbk"), old);

    // In stop mode with 4096, the child must stop part-way, and WUNTRACED lets wait return on that
    // stop.
    ChildGuard writer{startWriter(path, "stop", "4096")};
    ASSERT_GT(writer.pid, 0);
    const int stopped = writer.wait(WUNTRACED);
    ASSERT_TRUE(stopped != -1 && WIFSTOPPED(stopped)) << "the writer ended before it stopped mid-way";
    // While the writer is stopped, the file must still hold the old bytes.
    EXPECT_EQ(d.read(QStringLiteral("Acct.nbk")), old);
    kill(writer.pid, SIGKILL);
    const int killed = writer.wait();
    EXPECT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL);
    EXPECT_EQ(d.read(QStringLiteral("Acct.nbk")), old);
    // After the kill, Acct.nbk is the only file left in the folder, so no partial file remains
    // beside it.
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files), QStringList{"Acct.nbk"});

    // In whole mode the child must exit with 0. The new file must read back with block 20's
    // 50-entry chain and be longer than the 4096 handed to the stopped writer.
    ChildGuard whole{startWriter(path, "whole")};
    const int done = whole.wait();
    ASSERT_TRUE(WIFEXITED(done) && WEXITSTATUS(done) == 0);
    const NymBookReadResult read = readNymBookFile(path, {}, false);
    ASSERT_EQ(read.status, NymBookReadStatus::Read);
    EXPECT_EQ(blockChain(read.book, 20).size(), 50);
    EXPECT_GT(d.read(QStringLiteral("Acct.nbk")).size(), 4096);
}
