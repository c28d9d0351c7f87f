// The message book file: the byte-exact round trip of a full book, the
// differences a round trip may show, older and damaged files, encodings,
// values that would break the layout, and a writer killed part-way.
#include "book_file.h"
#include "book_sample.h"
#include "shared_state.h"
#include "spawn_child.h"
#include "temp_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <sys/wait.h>

using namespace morvel;
using morvel::test::TempFolder;

namespace {
// Every book in this file is written with this same version, so byte comparisons between two
// written books never differ by it.
const QString Version = QStringLiteral("1.3.6");

QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/messagebook/fixtures/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing fixture");
}

// Reads bytes into a fresh book as a window's reader would.
MessageBook readInto(const QByteArray &bytes, MessageBook start = {})
{
    // A parse that is not Read is reported with its error text, but the apply still runs so the
    // caller's own checks also show what came back.
    const ParsedBook parsed = parseBook(bytes);
    EXPECT_EQ(parsed.status, ParsedBook::Status::Read) << parsed.error.toStdString();
    // The options {true, "/default/work"} are the same ones ReadsFixtures uses; frame_only.bk
    // shows that WorkPath takes "/default/work" when the file gives none. start is taken by value,
    // so a book passed in by the caller is left unchanged.
    applyBook(parsed, start, {true, QStringLiteral("/default/work")});
    return start;
}

// Splits on '\n' only, so each line keeps its '\r'. That is why the Created lines below are
// compared with a trailing "\r".
QList<QByteArray> lines(const QByteArray &bytes)
{
    return bytes.split('\n');
}
} // namespace

// Writes the sample book, reads it back and writes it again on a later date. The two files must
// match line for line except for the Created line.
TEST(BookFile, FullBookRoundTripIsByteExactButForTheDate)
{
    const MessageBook sample = test::sampleBook();
    // QDate(2026, 12, 12) is formatted into the fifth line as "12-Dec-26". With the second date, 2
    // January 2027, the same line reads "02-Jan-27".
    const QByteArray first = formatBook(sample, Version, QDate(2026, 12, 12));
    const MessageBook back = readInto(first);
    const QByteArray second = formatBook(back, Version, QDate(2027, 1, 2));

    // The line counts are asserted equal first, so the removeAt(4) calls and the list comparison
    // run only on two lists of the same shape.
    QList<QByteArray> a = lines(first), b = lines(second);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a[4], "Created 12-Dec-26\r");
    EXPECT_EQ(b[4], "Created 02-Jan-27\r");
    // Only index 4, the Created line, is dropped from both lists. Any other changed byte makes the
    // EXPECT_EQ below fail.
    a.removeAt(4);
    b.removeAt(4);
    EXPECT_EQ(a, b);

    // Besides the bytes, each list and field the sample sets must come back equal in memory.
    EXPECT_EQ(back.fields, sample.fields);
    EXPECT_EQ(back.switches, sample.switches);
    EXPECT_EQ(back.remailers, sample.remailers);
    EXPECT_EQ(back.attachments, sample.attachments);
    // The sample's delete-mail and archive settings both read back as the value 1.
    EXPECT_EQ(back.delMail, 1);
    EXPECT_EQ(back.archiveMode, 1);
    // The text is the file's tail, byte for byte.
    EXPECT_TRUE(first.endsWith(sample[BookField::Text].toUtf8()));
    // The layout the worker reads: a few fixed lines.
    const QString text = QString::fromUtf8(first);
    // Each fragment is a piece of layout that must appear exactly. Lines end in CRLF, sections
    // open with "---Name", and single numbers are written with a space on each side. The Settings
    // section holds one switch name per line. In the X-Headers fragment, an empty line follows the
    // extra headers and then the Next_Part marker line.
    for (const char *expected : {"\r\n---Chains\r\n 3 \r\n---Attachment-Ignore\r\n", "\r\nMode:  1 \r\n",
                                 // the extra headers as they stand, then a line end
                                 "\r\n---X-Headers\r\nX-One: 1\r\nX-Two: 2\r\n\r\n"
                                 "=============================================Next_Part===\r\n",
                                 "\r\n---Garbage\r\n 12 \r\n", "\r\n---DelMail\r\n 1 \r\n---Archive\r\n",
                                 "---Settings\r\nReplay\r\nMin\r\nDiag\r\nMix\r\nWipeBook\r\nWipeTemp\r\nQueue\r\n"
                                 "AutoTest\r\nSplit\r\nRename\r\n8Bit\r\n"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
}

// What a round trip may change, and nothing else.
TEST(BookFile, RoundTripDifferences)
{
    // change edits a fresh sample before it is written. check inspects the book read back from
    // those bytes.
    struct Case {
        const char *what;
        std::function<void(MessageBook &)> change;
        std::function<void(const MessageBook &)> check;
    };
    // Each case names one difference a round trip may show. The check pins the exact value that
    // comes back, not only that it differs.
    const Case cases[] = {
        {"extra headers lose empty lines and gain a final line end",
         [](MessageBook &b) { b[BookField::XHeaders] = QStringLiteral("X-A: 1\r\n\r\nX-B: 2"); },
         [](const MessageBook &b) { EXPECT_EQ(b[BookField::XHeaders], QStringLiteral("X-A: 1\r\nX-B: 2\r\n")); }},
        {"an extra header line equal to the marker is dropped",
         [](MessageBook &b) { b[BookField::XHeaders] = QStringLiteral("X-A: 1\n") + PartMarker + QStringLiteral("\nX-B: 2"); },
         [](const MessageBook &b) { EXPECT_EQ(b[BookField::XHeaders], QStringLiteral("X-A: 1\r\nX-B: 2\r\n")); }},
        {"garbage above 5000 comes back as 5000",
         [](MessageBook &b) { b[BookField::Garbage] = QStringLiteral("7000"); },
         [](const MessageBook &b) { EXPECT_EQ(b[BookField::Garbage], QStringLiteral("5000")); }},
        {"garbage without a number comes back as 0",
         [](MessageBook &b) { b[BookField::Garbage] = QStringLiteral("lots"); },
         [](const MessageBook &b) { EXPECT_EQ(b[BookField::Garbage], QStringLiteral("0")); }},
        {"chains of 0 come back empty", [](MessageBook &b) { b[BookField::Chains] = QStringLiteral("0"); },
         [](const MessageBook &b) { EXPECT_EQ(b[BookField::Chains], QString()); }},
        {"chains above 99 come back empty", [](MessageBook &b) { b[BookField::Chains] = QStringLiteral("120"); },
         [](const MessageBook &b) { EXPECT_EQ(b[BookField::Chains], QString()); }},
        {"chains keep their whole part", [](MessageBook &b) { b[BookField::Chains] = QStringLiteral("4.7"); },
         [](const MessageBook &b) { EXPECT_EQ(b[BookField::Chains], QStringLiteral("4")); }},
        {"the archive value fills file and folder",
         [](MessageBook &b) {
             // Archive mode 0 with only the folder set: after reading, ArchiveFile and
             // ArchiveFolder both hold "/mail/Sent", as the archive_file_and_log.bk fixture also
             // shows for mode 2.
             b.archiveMode = 0;
             b[BookField::ArchiveFolder] = QStringLiteral("/mail/Sent");
         },
         [](const MessageBook &b) {
             EXPECT_EQ(b.archiveMode, 0);
             EXPECT_EQ(b[BookField::ArchiveFile], QStringLiteral("/mail/Sent"));
             EXPECT_EQ(b[BookField::ArchiveFolder], QStringLiteral("/mail/Sent"));
         }},
        {"an encoding that is no choice is not restored",
         [](MessageBook &b) { b[BookField::Encode] = QStringLiteral("Base85"); },
         [](const MessageBook &b) { EXPECT_EQ(b[BookField::Encode], QStringLiteral("MIME Auto")); }},
        {"empty chain and attachment entries between others are dropped",
         [](MessageBook &b) {
             // Empty entries sit in the middle and at the end of both lists. Read back, only the
             // non-empty entries remain, followed by one trailing empty entry.
             b.remailers = {QStringLiteral("a"), QString(), QStringLiteral("b"), QString()};
             b.attachments = {QString(), QStringLiteral("/f"), QString()};
         },
         [](const MessageBook &b) {
             EXPECT_EQ(b.remailers, (QStringList{"a", "b", ""}));
             EXPECT_EQ(b.attachments, (QStringList{"/f", ""}));
         }},
        {"an empty chain writes no section and reads as the empty entry",
         [](MessageBook &b) { b.remailers = {QString()}; },
         [](const MessageBook &b) { EXPECT_EQ(b.remailers, QStringList{QString()}); }},
        {"a pasted line break keeps only the first line and opens no section",
         [](MessageBook &b) {
             // The embedded CRLF and "---Attachments" line try to open a section from inside a
             // field. Only "/mail" survives, and attachments stay the single empty entry.
             b[BookField::MailPath] = QStringLiteral("/mail\r\n---Attachments\r\n/etc/passwd");
             b.attachments = {QString()};
         },
         [](const MessageBook &b) {
             EXPECT_EQ(b[BookField::MailPath], QStringLiteral("/mail"));
             EXPECT_EQ(b.attachments, QStringList{QString()});
         }},
        {"a header pair equal to the marker does not end the pairs early",
         [](MessageBook &b) { b[BookField::Header0] = PartMarker; },
         [](const MessageBook &b) {
             // Header0 read back is empty, yet Header1 still holds "Newsgroups:". So the pairs
             // after a marker-valued pair are still read.
             EXPECT_EQ(b[BookField::Header0], QString());
             EXPECT_EQ(b[BookField::Header1], QStringLiteral("Newsgroups:"));
         }},
        {"the drawn AUTO hops are written but never read back",
         [](MessageBook &b) { b.autoRemailers = {QStringLiteral("gamma"), QStringLiteral("delta")}; },
         [](const MessageBook &b) { EXPECT_TRUE(b.autoRemailers.isEmpty()); }},
        {"the message text keeps its trailing line ends",
         [](MessageBook &b) { b[BookField::Text] = QStringLiteral("body\r\n\r\n"); },
         [](const MessageBook &b) { EXPECT_EQ(b[BookField::Text], QStringLiteral("body\r\n\r\n")); }},
    };
    // SCOPED_TRACE tags each failure with the case text. Every case starts from a fresh sample, so
    // no change leaks into the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MessageBook b = test::sampleBook();
        c.change(b);
        // Each case uses the same fixed date and is read into a default book through readInto.
        c.check(readInto(formatBook(b, Version, QDate(2026, 12, 12))));
    }
}

// The drawn hops reach ParsedBook, which the worker reads, while the round-trip case shows
// applyBook leaves autoRemailers empty.
TEST(BookFile, AutoRemailersReachTheWorkerOnly)
{
    MessageBook b = test::sampleBook();
    b.autoRemailers = {QStringLiteral("gamma"), QStringLiteral("delta")};
    const ParsedBook parsed = parseBook(formatBook(b, Version, QDate(2026, 12, 12)));
    EXPECT_EQ(parsed.autoRemailers, (QStringList{"gamma", "delta"}));
    // With no hops drawn, the file gets no AutoRemailers section header at all.
    b.autoRemailers.clear();
    EXPECT_FALSE(formatBook(b, Version, QDate(2026, 12, 12)).contains("---AutoRemailers"));
}

// Older, odd and damaged files.
TEST(BookFile, ReadsFixtures)
{
    // check is nullptr for fixtures whose status is not Read, since nothing is applied for them.
    struct Case {
        const char *file;
        ParsedBook::Status status;
        std::function<void(const MessageBook &)> check;
    };
    const Case cases[] = {
        {"frame_only.bk", ParsedBook::Status::Read,
         [](const MessageBook &b) {
             // A file with only its frame still leaves each list holding one empty entry, not an
             // empty list.
             EXPECT_EQ(b.remailers, QStringList{QString()});
             EXPECT_EQ(b.attachments, QStringList{QString()});
             EXPECT_EQ(b[BookField::WorkPath], QStringLiteral("/default/work"));
         }},
        {"older_delwith.bk", ParsedBook::Status::Read,
         [](const MessageBook &b) { EXPECT_TRUE(b.switchOn(BookSwitch::WipeTemp)); }},
        {"older_delwith_del.bk", ParsedBook::Status::Read,
         [](const MessageBook &b) { EXPECT_FALSE(b.switchOn(BookSwitch::WipeTemp)); }},
        {"archive_file_and_log.bk", ParsedBook::Status::Read,
         [](const MessageBook &b) {
             // Archive mode 2 with a single file path fills both the file and the folder field.
             EXPECT_EQ(b.archiveMode, 2);
             EXPECT_EQ(b[BookField::ArchiveFile], QStringLiteral("/home/u/arch.txt"));
             EXPECT_EQ(b[BookField::ArchiveFolder], QStringLiteral("/home/u/arch.txt"));
             EXPECT_EQ(b[BookField::ArchiveEncrypt], QStringLiteral("someone"));
         }},
        {"unknown_section.bk", ParsedBook::Status::Read,
         [](const MessageBook &b) {
             // The fields before and after an unknown section are still read, so the reader skips
             // the unknown section rather than stopping.
             EXPECT_EQ(b[BookField::To], QStringLiteral("a@example.org"));
             EXPECT_EQ(b[BookField::Subject], QStringLiteral("kept"));
             EXPECT_EQ(b[BookField::Garbage], QStringLiteral("12"));
         }},
        {"lf_line_ends.bk", ParsedBook::Status::Read,
         [](const MessageBook &b) {
             // LF-only line ends are accepted, and the text keeps its bare "\n" unchanged.
             EXPECT_EQ(b[BookField::Garbage], QStringLiteral("7"));
             EXPECT_EQ(b[BookField::Encrypt], QStringLiteral("k"));
             EXPECT_EQ(b[BookField::Text], QStringLiteral("a\nb"));
         }},
        {"trailing_blank_tag.bk", ParsedBook::Status::NotABook, nullptr},
        {"empty.bk", ParsedBook::Status::Failed, nullptr},
        {"cut_before_fifth_line.bk", ParsedBook::Status::Failed, nullptr},
        {"cut_in_headers.bk", ParsedBook::Status::Failed, nullptr},
        {"mode_out_of_range.bk", ParsedBook::Status::Failed, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const ParsedBook parsed = parseBook(fixture(QLatin1String(c.file)));
        // This is an ASSERT inside the loop, so the first status mismatch ends the whole test and
        // skips the remaining fixtures.
        ASSERT_EQ(parsed.status, c.status);
        if (c.status == ParsedBook::Status::Failed) {
            EXPECT_FALSE(parsed.error.isEmpty());
            // A failed parse carries an error and no sections, so applying it could change
            // nothing.
            EXPECT_TRUE(parsed.sections.empty()); // nothing half-read to apply
        }
        if (c.check) {
            MessageBook b;
            // Each check gets a default MessageBook with the same apply options as readInto.
            applyBook(parsed, b, {true, QStringLiteral("/default/work")});
            c.check(b);
        }
    }
}

// The older file's bytes are Windows-1252, and its accented characters must come out as the same
// Unicode letters.
TEST(BookFile, OlderBookInWindows1252WithCrLf)
{
    const MessageBook b = readInto(fixture(QStringLiteral("windows_1252.bk")));
    EXPECT_EQ(b[BookField::To], QStringLiteral("r\u00e9mi@example.org"));
    EXPECT_EQ(b[BookField::Subject], QStringLiteral("caf\u00e9"));
    // The text keeps the file's CRLF as written.
    EXPECT_EQ(b[BookField::Text], QStringLiteral("Gr\u00fc\u00dfe\r\n"));
    // Saved again, it is UTF-8.
    EXPECT_TRUE(formatBook(b, Version, QDate(2026, 12, 12)).contains("caf\xc3\xa9"));
}

TEST(BookFile, SettingsSectionRules)
{
    // A minimal book: the magic line plus four more lines make the five opening lines that
    // cut_before_fifth_line.bk lacks. Sections are appended after it.
    const QByteArray head = "MRV_MSGBOOK\r\n2\r\n3\r\n4\r\n5\r\n";
    // The marker line closes each section in the hand-built books below.
    const QByteArray marker = PartMarker.toUtf8() + "\r\n";
    // A second Queue line turns Queue On Send off again; the others stay set.
    MessageBook b = readInto(head + "---Settings\r\nQueue\r\nMin\r\nQueue\r\n" + marker);
    // The Settings lines toggle their switches, so the number of times a name appears decides its
    // state. Min, given once, ends up on.
    EXPECT_FALSE(b.switchOn(BookSwitch::QueueOnSend));
    EXPECT_TRUE(b.switchOn(BookSwitch::Min));

    // No Settings section: switches stay as they were.
    MessageBook before;
    // Diag and Rename are set before reading. A file with no Settings section must leave them set.
    before.setSwitch(BookSwitch::Diag, true);
    before.setSwitch(BookSwitch::Rename, true);
    b = readInto(head, before);
    EXPECT_TRUE(b.switchOn(BookSwitch::Diag));
    EXPECT_TRUE(b.switchOn(BookSwitch::Rename));

    // A holder that cannot go into Mix mode does not take a Mix chain, but
    // reads everything else.
    struct NoMix : MessageBook {
        // flipMix does nothing here, so the holder stays out of Mix mode. The Remailers section is
        // then not taken, but Garbage is still read.
        void flipMix() override {}
    } noMix;
    const QByteArray mixBook = head + "---Settings\r\nMix\r\n" + marker + "---Remailers\r\nalpha\r\n" + marker +
                               "---Garbage\r\n 9 \r\n" + marker;
    // The options pass an empty default work path; nothing checked here depends on it.
    applyBook(parseBook(mixBook), noMix, {true, {}});
    EXPECT_EQ(noMix.remailers, QStringList{QString()});
    EXPECT_EQ(noMix[BookField::Garbage], QStringLiteral("9"));
    // The same bytes in a plain book turn Mix on and take the chain. As elsewhere, the chain gains
    // a trailing empty entry.
    b = readInto(mixBook);
    EXPECT_TRUE(b.mix);
    EXPECT_EQ(b.remailers, (QStringList{"alpha", ""}));
}

TEST(BookFile, WriteFailsWithoutTouchingTheOldFile)
{
    TempFolder d;
    // The target's folder does not exist, so the write must fail and return an error text rather
    // than an empty one.
    const Result missingFolder = writeBookFile(d.file("no/such/folder/a.bk"), test::sampleBook(), Version, QDate());
    EXPECT_FALSE(missingFolder);
    EXPECT_FALSE(missingFolder.errorString.isEmpty());
}

// A writer killed with SIGKILL half-way leaves the old book whole.
TEST(BookFile, WriterKilledHalfWayLeavesTheOldBookWhole)
{
    TempFolder d;
    const QByteArray old = formatBook(test::sampleBook(), Version, QDate(2026, 1, 1));
    d.write("Mine.bk", old);
    // The child process writes a new book over Mine.bk. With "stop" it is expected to stop itself
    // part-way, and waitpid with WUNTRACED returns on that stop.
    const pid_t pid = test::spawnChild(BOOK_WRITER_CHILD, {d.file("Mine.bk").toLocal8Bit(), "stop", "65536"});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    // If the child exited instead of stopping, the part-way moment never happened, so the test
    // fails without going on.
    if (!WIFSTOPPED(status)) {
        ADD_FAILURE() << "the writer ended before it stopped half-way";
        return;
    }
    // While the writer is stopped mid-write, the book on disk must still be the old bytes. The new
    // content therefore is not written into Mine.bk in place.
    EXPECT_EQ(d.read("Mine.bk"), old);
    // SIGKILL cannot be caught, so the writer gets no chance to finish or clean up. waitpid then
    // confirms the kill.
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(d.read("Mine.bk"), old);
    // The old book must still be whole enough to parse as Read.
    EXPECT_EQ(parseBook(d.read("Mine.bk")).status, ParsedBook::Status::Read);

    // With "whole" the child runs to the end and exits 0. The new book is larger than 200000
    // bytes.
    const pid_t whole = test::spawnChild(BOOK_WRITER_CHILD, {d.file("Mine.bk").toLocal8Bit(), "whole"});
    ASSERT_GT(whole, 0);
    ASSERT_EQ(waitpid(whole, &status, 0), whole);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(d.read("Mine.bk").size(), 200000);
    // Only Mine.bk remains, so neither the killed writer nor the finished one leaves another file
    // in the folder.
    EXPECT_EQ(QDir(d.path()).entryList(QDir::Files), QStringList{"Mine.bk"});
}
