// The queue's plain layer: queue numbers, copying a run's mail into the
// queue (also when the copier is killed part-way), the queue table filled
// from the folder, its texts, and deleting a queued message.
#include "mail_message_files.h"
#include "mail_queue.h"
#include "mail_queue_files.h"
#include "queue_fixture.h"
#include "spawn_child.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Hidden files are listed too, sorted by name, so any dot-file left in a folder shows up in the
// comparisons.
QStringList filesIn(const TempFolder &d)
{
    return QDir(d.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A run's mail files in a mail folder: Letter.bk0 and the body or parts.
void writeRunMail(const TempFolder &d, int parts)
{
    // The header has five head lines (the magic line, three lines and the Created line), then the
    // headers. One part goes to Letter.bk1, more parts go to Letter.1 up to Letter.N, and zero
    // parts writes the header alone.
    d.write(QStringLiteral("Letter.bk0"), "MRV_MAILHEADER\r\na\r\nb\r\nc\r\nCreated x\r\n---Headers\r\nTo: a@b\r\n");
    if (parts == 1)
        d.write(QStringLiteral("Letter.bk1"), "body");
    for (int k = 1; parts > 1 && k <= parts; ++k)
        d.write(QStringLiteral("Letter.%1").arg(k), "part " + QByteArray::number(k));
}

} // namespace

// A file named Mail<n> with any extension, in any letter case, takes n, even a lone part such as
// Mail0.3. Mail01 does not take 1. With every number up to LastQueueNumber taken, the result is
// -1, and freeing 4711 makes that the answer.
TEST(MailQueueFiles, TheQueueNumberIsTheSmallestWithNoFileOfThatNumber)
{
    struct Case {
        const char *name;
        QStringList files;
        int expected;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"Mail0 taken", {"Mail0.bk0", "Mail0.bk1"}, 1},
        {"a leftover part blocks its number", {"Mail0.3"}, 1},
        {"any letter case", {"MAIL0.BK0", "mail1.snt"}, 2},
        {"a sent Mail0 is reused", {"Mail1.bk0"}, 0},
        {"Mail01 is not Mail1", {"Mail0.bk0", "Mail01.bk0"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder d;
        for (const QString &f : c.files)
            d.write(f, "x");
        EXPECT_EQ(freeQueueNumber(d.path()), c.expected);
    }
    TempFolder full;
    for (int i = 0; i <= LastQueueNumber; ++i)
        full.write(QStringLiteral("Mail%1.bk0").arg(i), "");
    EXPECT_EQ(freeQueueNumber(full.path()), -1);
    QFile::remove(full.file(QStringLiteral("Mail4711.bk0")));
    EXPECT_EQ(freeQueueNumber(full.path()), 4711);
}

TEST(MailQueueFiles, CopiesEachPartOnceAndOnlyPartsAndUndoesAFailedCopy)
{
    TempFolder mail, queue;
    writeRunMail(mail, 12);
    mail.write(QStringLiteral("Letter.1st.txt"), "mine");
    mail.write(QStringLiteral("Letter.1.bak"), "mine");
    // Only Letter.bk0 and the numbered parts are copied, renamed to the target base;
    // Letter.1st.txt and Letter.1.bak are left out.
    ASSERT_TRUE(copyMailFilesToQueue(mail.file(QStringLiteral("Letter")), queue.file(QStringLiteral("Mail4"))).success);
    QStringList expected = {"Mail4.bk0"};
    for (int k = 1; k <= 12; ++k)
        expected << QStringLiteral("Mail4.%1").arg(k);
    expected.sort();
    EXPECT_EQ(filesIn(queue), expected);
    EXPECT_EQ(queue.read(QStringLiteral("Mail4.12")), "part 12");
    EXPECT_EQ(queue.read(QStringLiteral("Mail4.bk0")), mail.read(QStringLiteral("Letter.bk0")));
    // Fifteen is the header, twelve parts and the two extra files, all still in place after the
    // copy.
    EXPECT_EQ(filesIn(mail).size(), 15); // the sources stay

    // A part that cannot be written (a folder holds its name): nothing of
    // the message stays in the queue.
    TempFolder queue2;
    // A folder named Mail0.7 makes writing part 7 fail. Because it is a folder, filesIn never
    // lists it, so the empty list checks only the copied files.
    queue2.mkdir(QStringLiteral("Mail0.7"));
    const Result r = copyMailFilesToQueue(mail.file(QStringLiteral("Letter")), queue2.file(QStringLiteral("Mail0")));
    EXPECT_FALSE(r.success);
    EXPECT_TRUE(r.errorString.contains(QStringLiteral("Mail0.7"))) << r.errorString.toStdString();
    EXPECT_TRUE(filesIn(queue2).isEmpty()) << filesIn(queue2).join(u' ').toStdString();
    EXPECT_EQ(filesIn(mail).size(), 15);
}

// A queued copy holds a letter: the owner's alone, also where it replaces
// a file that others could read.
TEST(MailQueueFiles, AQueueCopyIsTheOwnersOnlyOverAReadableFile)
{
    TempFolder mail, queue;
    writeRunMail(mail, 2);
    // The old copies grant read access to group and others, which shows whether the copy inherits
    // them.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                          QFileDevice::ReadOther;
    for (const QString name : {"Mail5.bk0", "Mail5.2"}) {
        queue.write(name, "old");
        QFile::setPermissions(queue.file(name), readable);
    }
    ASSERT_TRUE(copyMailFilesToQueue(mail.file(QStringLiteral("Letter")), queue.file(QStringLiteral("Mail5"))).success);
    for (const QString name : {"Mail5.bk0", "Mail5.1", "Mail5.2"}) {
        SCOPED_TRACE(name.toStdString());
        // The mask 0x0777 keeps the user, group and other bits of Qt's permission flags and drops
        // the owner bits; 0x0600 is ReadUser and WriteUser alone.
        EXPECT_EQ(QFile::permissions(queue.file(name)) & 0x0777, 0x0600);
    }
    EXPECT_EQ(queue.read(QStringLiteral("Mail5.2")), "part 2");
}

TEST(MailQueueFiles, DeletingAQueuedMessageTakesOnlyItsFiles)
{
    TempFolder d;
    writeQueuedMessage(d, 3, 12);
    writeQueuedMessage(d, 31);
    d.write(QStringLiteral("Mail3.1st.txt"), "x");
    // The sent-part count recorded for Mail3 goes with the message and reads 0 after the delete.
    // Mail31 and Mail3.1st.txt, which only share a prefix, stay.
    ASSERT_TRUE(recordSentParts(d.file(QStringLiteral("Mail3")), 2).success);
    EXPECT_EQ(sentPartCount(d.file(QStringLiteral("Mail3"))), 2);
    ASSERT_TRUE(deleteQueuedMail(d.file(QStringLiteral("Mail3"))).success);
    EXPECT_EQ(filesIn(d), QStringList({"Mail3.1st.txt", "Mail31.bk0", "Mail31.bk1"}));
    EXPECT_EQ(sentPartCount(d.file(QStringLiteral("Mail3"))), 0);
}

TEST(MailQueueFiles, ACopierKilledPartWayLeavesTheMessageWholeOrAbsentAndTheSourcesIntact)
{
    // Bodies of 40 KB and a header of 120 KB: limits that stop the copier
    // in the first body, in a later body and in the header.
    for (const int limit : {20000, 100000}) {
        SCOPED_TRACE(limit);
        TempFolder mail, queue;
        // Counted in bytes over the bodies, 20000 falls inside the first 40000-byte body and
        // 100000 inside the third, because two bodies make 80000.
        mail.write(QStringLiteral("Letter.bk0"), "MRV_MAILHEADER\r\n" + QByteArray(120000, 'h'));
        for (int k = 1; k <= 3; ++k)
            mail.write(QStringLiteral("Letter.%1").arg(k), QByteArray(40000, char('0' + k)));
        QMap<QString, QByteArray> sources;
        for (const QString &f : filesIn(mail))
            sources[f] = mail.read(f);
        ChildGuard child{spawnChild(QUEUE_COPY_CHILD, {mail.file(QStringLiteral("Letter")).toLocal8Bit(),
                                                       queue.file(QStringLiteral("Mail0")).toLocal8Bit(),
                                                       QByteArray::number(limit)})};
        ASSERT_GT(child.pid, 0);
        // WUNTRACED makes the wait return when the child is stopped at its limit, not only when it
        // exits. The SIGKILL then ends it mid-copy, and the second wait reaps it.
        const int status = child.wait(WUNTRACED);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the copier ended before it stopped part-way";
        kill(child.pid, SIGKILL);
        child.wait();
        // No header: the queue lists nothing; the bodies copied so far block
        // the number and are never sent.
        EXPECT_FALSE(queue.exists(QStringLiteral("Mail0.bk0")));
        // A queue table over the folder has to list nothing, since only bodies are there and no
        // header.
        MailQueue listed;
        listed.folder = queue.path();
        int old = 0;
        EXPECT_TRUE(listed.refresh(old).success);
        EXPECT_EQ(listed.QueueCount, 0);
        for (auto it = sources.cbegin(); it != sources.cend(); ++it)
            EXPECT_EQ(mail.read(it.key()), it.value()) << it.key().toStdString();
    }
    // Not stopped, the copy is whole.
    TempFolder mail, queue;
    writeRunMail(mail, 2);
    // A limit of "0" lets the copier run to the end; it has to exit with status 0.
    ChildGuard whole{spawnChild(QUEUE_COPY_CHILD, {mail.file(QStringLiteral("Letter")).toLocal8Bit(),
                                                   queue.file(QStringLiteral("Mail0")).toLocal8Bit(), "0"})};
    const int status = whole.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(filesIn(queue), QStringList({"Mail0.1", "Mail0.2", "Mail0.bk0"}));
}

TEST(MailQueueTable, RefreshListsHeaderFilesOnceAndReadsTheirLines)
{
    TempFolder d;
    MailQueue q;
    q.folder = d.path();
    // old ends up as the row count before each refresh, which here is also the index of the first
    // row that refresh adds: 0 the first time files are listed, 4 later.
    int old = -1;
    ASSERT_TRUE(q.refresh(old).success);
    EXPECT_EQ(q.QueueCount, 0);

    writeQueuedMessage(d, 10);
    writeQueuedMessage(d, 2);
    d.write(QStringLiteral("Mail5.bk0"), "MRV_MAILHEADERS\r\n"); // no header file: not listed
    d.write(QStringLiteral("Mail6.bk0"), "");
    d.write(QStringLiteral("Mail7.BK0"), "MRV_MAILHEADER\r\nline 2\r\n"); // shorter than five lines
    // Mail8 holds a sent stamp and To lines on both sides of QueueMarker. Its row takes the last
    // To before the marker and takes the stamp as its remark.
    d.write(QStringLiteral("Mail8.bk0"), "MRV_MAILHEADER\r\n2\r\n3\r\n4\r\nCreated now\r\n---Sent\r\n12-Dec-26  1:00:00 AM\r\n"
                                         "---Headers\r\nTo: first@x\r\nTo: last@x\r\n" + QueueMarker + "\r\nTo: after@x\r\n");
    ASSERT_TRUE(q.refresh(old).success);
    EXPECT_EQ(old, 0);
    // Listed are Mail2, Mail7, Mail8 and Mail10. Mail5's first line is not the magic line, Mail6
    // is empty, and the upper-case .BK0 still counts.
    ASSERT_EQ(q.QueueCount, 4);
    EXPECT_EQ(q.row(0).file, QStringLiteral("Mail2.bk0")); // number order
    EXPECT_EQ(q.row(1).file, QStringLiteral("Mail7.BK0"));
    // Mail7 has only two lines, so its created text is its second line as written.
    EXPECT_EQ(q.row(1).created, QStringLiteral("line 2"));
    EXPECT_EQ(q.row(2).to, QStringLiteral("To: last@x"));
    EXPECT_EQ(q.row(2).remark, QStringLiteral("12-Dec-26  1:00:00 AM"));
    EXPECT_EQ(q.row(2).created, QStringLiteral("now"));
    EXPECT_EQ(q.row(3).file, QStringLiteral("Mail10.bk0"));
    EXPECT_EQ(q.row(3).book, QStringLiteral("/books/Letter10.bk"));
    EXPECT_EQ(q.row(3).state, QueueState::Queued);

    // A second refresh adds nothing; a row whose message went is listed
    // again when a file of its name comes back.
    ASSERT_TRUE(q.refresh(old).success);
    EXPECT_EQ(q.QueueCount, 4);
    // Rows are matched to files by name. Emptying row 0's name makes Mail2.bk0 new again, and it
    // is appended as row 4 while the old row stays.
    q.row(0).file.clear();
    ASSERT_TRUE(q.refresh(old).success);
    EXPECT_EQ(old, 4);
    EXPECT_EQ(q.QueueCount, 5);
    EXPECT_EQ(q.row(4).file, QStringLiteral("Mail2.bk0"));

    // A header file that ends right after "---Book" stops the refresh; the
    // rows read so far stay.
    d.write(QStringLiteral("Mail11.bk0"), "MRV_MAILHEADER\r\n2\r\n3\r\n4\r\nCreated x\r\n---Book\r\n");
    writeQueuedMessage(d, 12);
    const Result r = q.refresh(old);
    EXPECT_FALSE(r.success);
    // The error names Mail11.bk0, and the table ends with six rows, one more than before this
    // refresh.
    EXPECT_TRUE(r.errorString.contains(QStringLiteral("Mail11.bk0")));
    EXPECT_EQ(q.QueueCount, 6);
}

// Mail0 to Mail1002 are written. The table stops at 1000 rows, Mail0 to Mail999 in number order,
// and row 1000 stays empty.
TEST(MailQueueTable, NoMoreThanAThousandRows)
{
    TempFolder d;
    for (int i = 0; i < 1003; ++i)
        d.write(QStringLiteral("Mail%1.bk0").arg(i), "MRV_MAILHEADER\r\n");
    MailQueue q;
    q.folder = d.path();
    int old = 0;
    ASSERT_TRUE(q.refresh(old).success);
    EXPECT_EQ(q.QueueCount, 1000);
    EXPECT_EQ(q.row(999).file, QStringLiteral("Mail999.bk0"));
    EXPECT_TRUE(q.row(1000).file.isEmpty());
    // The rest come once the queue is cleared.
    for (int i = 0; i < 1000; ++i)
        QFile::remove(d.file(QStringLiteral("Mail%1.bk0").arg(i)));
    q.clear();
    ASSERT_TRUE(q.refresh(old).success);
    // With Mail0 to Mail999 gone and the table cleared, the three files left, Mail1000 to
    // Mail1002, fill the table.
    EXPECT_EQ(q.QueueCount, 3);
}

TEST(MailQueueTable, ListTextDetailsAndTheLogCut)
{
    TempFolder d;
    MailQueue q;
    q.folder = d.path();
    struct Case {
        const char *book;
        const char *shown;
    };
    const Case books[] = {{"/b/Letter.bk", "Letter"}, {"/b/Letter.BK", "Letter"}, {"/b/Letter.old.bk", "Letter.old.bk"},
                          {"/b/Letter.tbk", "Letter.tbk"}, {"", ""}};
    for (const Case &c : books) {
        q.row(0) = {QStringLiteral("Mail0.bk0"), QStringLiteral("date"), QString::fromLatin1(c.book),
                    QStringLiteral("To: ") + QString(100, u'a'), QStringLiteral("remark"), QueueState::Queued};
        // The list line is the padded state, the shown book name, the To value without "To: " cut
        // to 80 characters, the date and the remark, joined by five spaces. Only Letter.bk and
        // Letter.BK lose their ending; Letter.old.bk and Letter.tbk show whole.
        EXPECT_EQ(q.entryText(0), QStringLiteral("Queued      ") + QString::fromLatin1(c.shown) + QStringLiteral("     ") +
                                      QString(80, u'a') + QStringLiteral("     date     remark"))
            << c.book;
    }

    writeQueuedMessage(d, 0);
    q.row(0) = {QStringLiteral("Mail0.bk0"), QStringLiteral("date"), QStringLiteral("/b/L.bk"), {}, QStringLiteral("r"),
                QueueState::Error};
    QString text;
    // details begins with the state and the file name, then the created date, book and remark,
    // then header lines read from the queued file.
    ASSERT_TRUE(q.details(0, text).success);
    EXPECT_EQ(text, QStringLiteral("Error     Mail0.bk0\r\nCreated date\r\n/b/L.bk\r\nr\r\nTo: bob0@example.invalid\r\n"
                                   "CC: carol@example.invalid\r\nSubject: Queued 0\r\n"));
    q.row(0).file.clear();
    q.row(0).state = QueueState::Deleted;
    ASSERT_TRUE(q.details(0, text).success);
    EXPECT_EQ(text, QStringLiteral("Deleted      \r\nCreated date\r\n/b/L.bk\r\nr\r\n"));
    q.row(0).file = QStringLiteral("Gone.bk0");
    // A file name with no file behind it makes details fail.
    EXPECT_FALSE(q.details(0, text).success);

    // A log of 20000 characters stays whole. At 20001 the leading x goes, so the cut keeps the
    // last 20000 characters and removes from the front.
    for (const int size : {20000, 20001}) {
        q.QueueLog = QStringLiteral("x") + QString(size - 1, u'y');
        q.cutLog();
        EXPECT_EQ(q.QueueLog.size(), 20000);
        EXPECT_EQ(q.QueueLog.startsWith(u'x'), size == 20000);
    }
}
