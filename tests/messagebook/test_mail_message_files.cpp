// The mail message files: the header file reader over fixture files, the
// "---Sent" stamp and the clean-up after a send.
#include "mail_message_files.h"
#include "temp_folder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace morvel;
using morvel::test::TempFolder;

namespace {

// Fixture files live under the build's test data folder, in messagebook/fixtures/mail.
QString fixture(const char *name)
{
    return QStringLiteral(TEST_DATA_DIR "/messagebook/fixtures/mail/") + QString::fromLatin1(name);
}

// Expected fields of one fixture as read; an empty string means the reader leaves that field
// empty.
struct ReaderCase {
    const char *file;
    bool valid;
    int parts;
    const char *sendTo;
    const char *subject;
    const char *otherHeaders;
    const char *sentLine;
};

} // namespace

// The zero_parts, no_number_parts and no_multipart fixtures all expect one part, and sent_twice
// expects the later of its two stamps.
TEST(MailHeaderFile, ReadsEachFixtureAsTheSenderTakesIt)
{
    const ReaderCase cases[] = {
        {"three_parts.bk0", true, 3, "a@x.invalid", "Hi", "", ""},
        {"zero_parts.bk0", true, 1, "a@x.invalid", "", "", ""},
        {"no_number_parts.bk0", true, 1, "a@x.invalid", "", "", ""},
        {"no_multipart.bk0", true, 1, "a@x.invalid", "", "", ""},
        // Cc and From are not mapped names; a colon with no blank makes the
        // whole line the name; a later Subject replaces the earlier one;
        // lines after the marker are no headers.
        {"other_headers.bk0", true, 1, "a@x.invalid", "second",
         "Cc: c@x.invalid\r\nFrom: me@x.invalid\r\nX-Tight:value\r\n", ""},
        {"headers_to_end.bk0", true, 1, "a@x.invalid", "", "X-One: 1\r\nX-Two: 2\r\n", ""},
        {"sent_twice.bk0", true, 1, "a@x.invalid", "", "", "13-Dec-26  8:00:00 AM"},
        // The line after "---Book" is the name even when it looks like a
        // section line; a section line in the wrong case is ignored.
        {"stray_lines.bk0", true, 1, "a@x.invalid", "", "", ""},
        {"wrong_magic.bk0", false, 1, "", "", "", ""},
    };
    for (const ReaderCase &c : cases) {
        SCOPED_TRACE(c.file);
        MailHeaderFile mail;
        // Success only means the file was read: wrong_magic reads successfully yet comes back
        // invalid, with an empty created line.
        ASSERT_TRUE(readMailHeaderFile(fixture(c.file), mail).success);
        EXPECT_EQ(mail.valid, c.valid);
        EXPECT_EQ(mail.parts, c.parts);
        EXPECT_EQ(mail.sendTo, QString::fromLatin1(c.sendTo));
        EXPECT_EQ(mail.subject, QString::fromLatin1(c.subject));
        EXPECT_EQ(mail.otherHeaders, QString::fromLatin1(c.otherHeaders));
        EXPECT_EQ(mail.sentLine, QString::fromLatin1(c.sentLine));
        EXPECT_EQ(mail.createdLine, c.valid ? QStringLiteral("Created 12-Dec-26  9:30:00 PM") : QString());
    }
}

TEST(MailHeaderFile, MapsTheUpperCaseNamesAndServesTheQueueReaders)
{
    MailHeaderFile mail;
    ASSERT_TRUE(readMailHeaderFile(fixture("other_headers.bk0"), mail).success);
    EXPECT_EQ(mail.cc, QStringLiteral("cc@x.invalid"));
    EXPECT_EQ(mail.bcc, QStringLiteral("b@x.invalid"));
    EXPECT_EQ(mail.replyTo, QStringLiteral("r@x.invalid"));
    // createdDate drops the "Created " prefix of the created line, giving "12-Dec-26  9:30:00 PM".
    EXPECT_EQ(mail.createdDate(), QStringLiteral("12-Dec-26  9:30:00 PM"));
    EXPECT_EQ(mail.toLine, QStringLiteral("a@x.invalid"));
    EXPECT_EQ(mail.headerLines.size(), 9);

    // The same MailHeaderFile is read into three times, so bookName changing from Letter to
    // ---MultiPart shows that each read replaces what an earlier one left.
    ASSERT_TRUE(readMailHeaderFile(fixture("three_parts.bk0"), mail).success);
    EXPECT_EQ(mail.bookName, QStringLiteral("Letter"));
    ASSERT_TRUE(readMailHeaderFile(fixture("stray_lines.bk0"), mail).success);
    EXPECT_EQ(mail.bookName, QStringLiteral("---MultiPart"));

    // A file that does not exist fails the read itself rather than giving an invalid header.
    EXPECT_FALSE(readMailHeaderFile(fixture("missing.bk0"), mail).success);
}

TEST(MailHeaderFile, StampsAreAppendedAndTheLastOneCounts)
{
    TempFolder dir;
    const QString path = dir.path() + QStringLiteral("/Letter.bk0");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file ends in the part marker line with no line end, so the stamp has to close that
        // line first; the marker line is also where the headers stop.
        f.write("MRV_MAILHEADER\r\n\r\n\r\n\r\nCreated now\r\n---Headers\r\nX-One: 1\r\nX-Two: 2\r\n"
                "=============================================Next_Part==="); // no final line end
    }
    const QDateTime first(QDate(2026, 12, 12), QTime(21, 5, 7));
    const QDateTime second(QDate(2026, 12, 13), QTime(8, 0, 0));
    ASSERT_TRUE(appendSentStamp(path, first).success);
    MailHeaderFile mail;
    ASSERT_TRUE(readMailHeaderFile(path, mail).success);
    // 2026-12-12 21:05:07 is written as "12-Dec-26  9:05:07 PM": a two-digit year, a 12-hour clock
    // and a space padding a one-digit hour.
    EXPECT_EQ(mail.sentLine, QStringLiteral("12-Dec-26  9:05:07 PM"));
    // The stamp closed the file's last line instead of joining it.
    EXPECT_EQ(mail.otherHeaders, QStringLiteral("X-One: 1\r\nX-Two: 2\r\n"));
    ASSERT_TRUE(appendSentStamp(path, second).success);
    ASSERT_TRUE(readMailHeaderFile(path, mail).success);
    EXPECT_EQ(mail.sentLine, QStringLiteral("13-Dec-26  8:00:00 AM"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each stamp adds two empty lines, "---Sent" and the time. The earlier stamp stays in the file
    // and the reader takes the last.
    EXPECT_TRUE(f.readAll().endsWith("Next_Part===\r\n\r\n\r\n---Sent\r\n12-Dec-26  9:05:07 PM\r\n\r\n\r\n---Sent\r\n"
                                     "13-Dec-26  8:00:00 AM\r\n"));
}

// Removed are the .bk0 and .bk1 files and extensions made only of digits, such as .12. The files
// .bk2, .1st.txt and names that merely begin with Letter stay.
TEST(MailMessageFiles, DeletingSparesFilesThatOnlyStartLikeParts)
{
    TempFolder dir;
    const QString base = dir.path() + QStringLiteral("/Letter");
    const QStringList gone = {"Letter.bk0", "Letter.bk1", "Letter.1", "Letter.2", "Letter.12"};
    const QStringList kept = {"Letter.1st.txt", "Letter.bk", "Letter.bk2", "Letters.1", "Other.1"};
    for (const QString &name : gone + kept) {
        QFile f(dir.path() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(deleteMailFiles(base).success);
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
    // With one part the body is base.bk1; with three parts, part 2 is base.2.
    EXPECT_EQ(mailBodyPath(base, 1, 1), base + QStringLiteral(".bk1"));
    EXPECT_EQ(mailBodyPath(base, 3, 2), base + QStringLiteral(".2"));
}
