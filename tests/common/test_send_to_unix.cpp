// Unix mailbox output: one whole file per part, headers and bodies kept as
// bytes with mboxrd quoting and CR LF ends, and the failure texts.
#include "clock.h"
#include "scripted_dialogs.h"
#include "send_to_unix.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>

using namespace morvel;
using namespace morvel::test;

namespace {

QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(TEST_DATA_DIR "/common/fixtures/send_to_unix/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

class SendToUnixTest : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        setFixedNow(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
    }
    void TearDown() override
    {
        setFixedNow({});
        DialogTest::TearDown();
    }
    QString base(const QString &name = QStringLiteral("mail")) const { return book.file(name); }
    QStringList written() const { return QDir(unix.path()).entryList(QDir::Files | QDir::Hidden); }
    QByteArray onlyFile() const
    {
        EXPECT_EQ(written().size(), 1);
        return unix.read(written().value(0));
    }

    TempFolder book, unix;
};

const QByteArray Headers = "---Headers\r\nTo: a@b\r\n";

} // namespace

TEST_F(SendToUnixTest, WritesTheGoldenMailboxFile)
{
    book.write("mail.BK0", fixture("single.BK0"));
    book.write("mail.BK1", fixture("single.BK1"));
    EXPECT_EQ(SendToUnix(base(), unix.path() + QStringLiteral("/"), QStringLiteral("me@example.org")), QString());
    ASSERT_EQ(written().size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^MRV[A-Z0-9]{5}\\.ML0$")).match(written()[0]).hasMatch())
        << written()[0].toStdString();
    EXPECT_EQ(onlyFile(), fixture("single.ML0"));
}

TEST_F(SendToUnixTest, EachPartIsAFileOfItsOwn)
{
    // Lower-case names as the book worker writes them; part 2 is missing.
    book.write("mail.bk0", "---MultiPart\r\n 3 \r\n" + Headers);
    book.write("mail.1", "one\r\n");
    book.write("mail.3", "three\r\n");
    book.write("mail.BK1", "not a part\r\n");
    EXPECT_EQ(SendToUnix(base(), unix.path(), QStringLiteral("me@x")), QString());
    ASSERT_EQ(written().size(), 2); // two parts in one second get two names
    QList<QByteArray> bodies;
    for (const QString &name : written())
        bodies << unix.read(name).split('\n').mid(5).join('\n');
    std::sort(bodies.begin(), bodies.end());
    EXPECT_EQ(bodies, (QList<QByteArray>{"one\r\n", "three\r\n"}));
    for (const QString &name : written())
        EXPECT_TRUE(unix.read(name).contains("From: me@x ()\r\nDate: Sat, 12 Dec 2026 09:05:07 -0000\r\nTo: a@b\r\n\r\n"));
}

TEST_F(SendToUnixTest, EdgeCasesOfTheHeaderFile)
{
    // No "---MultiPart" and no body file: nothing written, no failure.
    book.write("mail.BK0", Headers);
    EXPECT_EQ(SendToUnix(base(), unix.path(), QStringLiteral("me@x")), QString());
    EXPECT_TRUE(written().isEmpty());

    // A header section cut off by the end of the file; an empty body.
    book.write("mail.BK0", "---Book\r\nB\r\n---Headers\r\nTo: a@b\r\nX-Last: 1");
    book.write("mail.BK1", "");
    EXPECT_EQ(SendToUnix(base(), unix.path(), QStringLiteral("me@x")), QString());
    EXPECT_TRUE(onlyFile().endsWith("From: me@x (B)\r\nDate: Sat, 12 Dec 2026 09:05:07 -0000\r\nTo: a@b\r\nX-Last: 1\r\n\r\n"));
}

TEST_F(SendToUnixTest, FailureTexts)
{
    EXPECT_EQ(SendToUnix(base(), unix.path(), QStringLiteral("me@x")),
              QStringLiteral("Error: Mail File Not Found\r\n") + base());

    book.write("mail.BK0", "---Book\r\nB\r\n");
    book.write("mail.BK1", "body\r\n");
    EXPECT_EQ(SendToUnix(base(), unix.path(), QStringLiteral("me@x")),
              QStringLiteral("Error: Malformatted mail message file\r\n") + base() + QStringLiteral(".BK0"));

    book.write("mail.BK0", Headers);
    scriptedDialogs().expectMsgBox(QStringLiteral("Unable to access or create directory"), vbOK);
    EXPECT_EQ(SendToUnix(base(), unix.file("no/such/folder"), QStringLiteral("me@x")),
              QStringLiteral("Error: Send to UNIX Failure - Bad Path"));

    // A folder that cannot take the file: the run-time error, and no half file.
    if (::geteuid() != 0) {
        QFile::setPermissions(unix.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(SendToUnix(base(), unix.path(), QStringLiteral("me@x"))
                        .startsWith(QStringLiteral("Error: Send To UNIX Failure\r\n")));
        QFile::setPermissions(unix.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(written().isEmpty());
    }
}

// The parts of the books of one pass take their names from one set: the
// folder is listed once, and a name whose base a file of the folder has
// (under any extension) is passed over.
TEST_F(SendToUnixTest, APassListsTheFolderOnceAndMissesEveryBaseName)
{
    book.write("mail.BK0", "---MultiPart\r\n 2 \r\n" + Headers);
    book.write("mail.1", "one\r\n");
    book.write("mail.2", "two\r\n");
    book.write("next.BK0", Headers);
    book.write("next.BK1", "three\r\n");
    unix.write("MRVAAAAA.ML1", "a decrypted copy");
    unix.write("mrvbbbbb.txt", "notes");
    QStringList tags = {"MRVAAAAA", "MRVBBBBB", "MRVCCCCC", "MRVCCCCC", "MRVDDDDD", "MRVEEEEE"};
    NewMessageNames names(unix.path(), [&tags] { return tags.takeFirst(); });
    const int before = NewMessageNames::listings();
    EXPECT_EQ(SendToUnix(base(), unix.path(), QStringLiteral("me@x"), &names), QString());
    EXPECT_EQ(SendToUnix(base("next"), unix.path() + u'/', QStringLiteral("me@x"), &names), QString());
    EXPECT_EQ(NewMessageNames::listings() - before, 1);
    EXPECT_TRUE(tags.isEmpty());
    QStringList files = written();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (QStringList{"MRVAAAAA.ML1", "MRVCCCCC.ML0", "MRVDDDDD.ML0", "MRVEEEEE.ML0", "mrvbbbbb.txt"}));
    EXPECT_TRUE(unix.read("MRVEEEEE.ML0").contains("three"));
}
