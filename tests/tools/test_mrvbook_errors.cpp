// Book runs that fail: each leaves an error result in the job file, the
// marker last and no mail files; names from the book or the remailer list
// never reach a program as options. Mix mode through a fake mixmaster.
#include "book_run_fixture.h"

#include <QDir>
#include <QFileInfo>

using namespace morvel;
using namespace morvel::test;

namespace {

class BookRunErrors : public testing::Test {
protected:
    static void SetUpTestSuite() { keys_ = new GpgHome("mbe", {}, 120000); }
    static void TearDownTestSuite() { delete keys_; }

    // Runs the book against the list; the result lines.
    QStringList runWith(const MessageBook &book, const QStringList &list, const QString &mixPath = {})
    {
        folder_.writeBook(book);
        folder_.writeJob(list, mixPath);
        last_ = folder_.runLauncher(BookRunFolder::jobString(), keys_->path());
        EXPECT_TRUE(folder_.marker());
        return folder_.result();
    }

    static GpgHome *keys_;
    BookRunFolder folder_;
    ProgramRun last_;
};

GpgHome *BookRunErrors::keys_ = nullptr;

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QStringList List = {"alpha@remailers.test (alpha) 99.99% 0:10",
                          "-x@remailers.test (dash) 99.00% 0:10",
                          "nokey@remailers.test (nokey) 99.99% 0:10",
                          "two words@remailers.test (spaced) 99.00% 0:10"};

TEST_F(BookRunErrors, ErrorResultsNameTheCause)
{
    struct Case {
        const char *what;
        QStringList chain;
        QString expected; // in the message lines
    };
    const QList<Case> cases = {
        {"unknown hop", {chainEntry("zeta")}, "Unknown remailer \"zeta\""},
        {"AUTO left in the chain", {chainEntry("AUTO")}, "AUTO"},
        {"missing key", {chainEntry("nokey")}, "nokey <nokey@remailers.test>"},
        {"chain name like an option", {chainEntry("-o")}, "Unknown remailer \"-o\""},
        {"list address like an option", {chainEntry("dash")}, "unusable address \"-x@remailers.test\""},
        {"list address with a blank", {chainEntry("spaced")}, "unusable address \"two words@remailers.test\""},
        {"option that is no header", {chainEntry("alpha", {"Latent Time +2"})}, "no header line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList result = runWith(plainBook(c.chain), List);
        ASSERT_EQ(result.value(0), "MRV_BOOKERROR") << result.join('\n').toStdString();
        EXPECT_TRUE(result.join('\n').contains(c.expected)) << result.join('\n').toStdString();
        // Keyword, two lines, the message, a marker, then details B and C.
        EXPECT_EQ(result.count(NextPart), 1);
        EXPECT_FALSE(folder_.mailFiles());
        QFile::remove(folder_.folder.file(RunTag + ".TAG"));
    }
}

TEST_F(BookRunErrors, NoJobFileAndWrongFirstLine)
{
    folder_.writeBook(plainBook({}));
    folder_.runLauncher(BookRunFolder::jobString(), keys_->path());
    EXPECT_TRUE(folder_.marker()) << "the marker comes whatever happened";
    EXPECT_FALSE(folder_.mailFiles());
    EXPECT_FALSE(folder_.folder.exists(RunTag + ".RUN"));
    QFile::remove(folder_.folder.file(RunTag + ".TAG"));

    folder_.writeJob(List, {}, "MRV_BOOKRUN ");
    folder_.runLauncher(BookRunFolder::jobString(), keys_->path());
    EXPECT_TRUE(folder_.marker());
    const QStringList result = folder_.result();
    EXPECT_EQ(result.value(0), "MRV_BOOKERROR");
    EXPECT_TRUE(result.join('\n').contains("MRV_BOOKRUN"));
    EXPECT_FALSE(folder_.mailFiles());
}

TEST_F(BookRunErrors, NoChainSendsTheTextStraightToTheRecipients)
{
    MessageBook book = plainBook({});
    book[BookField::CC] = "carol@example.org";
    const QStringList result = runWith(book, List);
    ASSERT_EQ(result.value(0), "MRV_BOOKSUCCESS") << result.join('\n').toStdString();
    const QString header = QString::fromUtf8(folder_.header());
    EXPECT_TRUE(header.contains("\r\n---Headers\r\nTo: bob@example.org\r\nCC: carol@example.org\r\nSubject: Lunch plans\r\n"))
        << header.toStdString();
    EXPECT_EQ(folder_.body(), "Hello Bob,\r\nsee you at noon.\r\n");
    // Nothing of the run stays in the work path.
    EXPECT_TRUE(QDir(folder_.folder.file("work")).isEmpty());
}

TEST_F(BookRunErrors, MixModeWithoutMixmasterNamesTheFolder)
{
    MessageBook book = plainBook({chainEntry("RANDOM")});
    book.mix = true;
    const QString empty = folder_.folder.mkdir("mixfolder");
    QStringList result = runWith(book, List, empty);
    ASSERT_EQ(result.value(0), "MRV_BOOKERROR");
    EXPECT_TRUE(result.join('\n').contains(empty));
    QFile::remove(folder_.folder.file(RunTag + ".TAG"));

    result = runWith(book, List, {});
    ASSERT_EQ(result.value(0), "MRV_BOOKERROR");
    EXPECT_TRUE(result.join('\n').contains("Mixmaster folder \"\""));
    EXPECT_FALSE(folder_.mailFiles());
}

TEST_F(BookRunErrors, MixModeRunsMixmasterAndMakesOnePartPerPacket)
{
    const QString mix = folder_.folder.mkdir("mix");
    QFile::copy(FAKE_MIXMASTER, mix + "/mixmaster");
    QFile::setPermissions(mix + "/mixmaster", QFile::permissions(FAKE_MIXMASTER));

    MessageBook book = plainBook({chainEntry("mixa"), chainEntry("RANDOM")});
    book.mix = true;
    book[BookField::Chains] = "2";
    QStringList result = runWith(book, List, mix);
    ASSERT_EQ(result.value(0), "MRV_BOOKSUCCESS") << result.join('\n').toStdString();
    const QString packetFile = folder_.folder.file("work/M" + RunTag.left(4) + "5.tmp");
    const QStringList args = QString::fromUtf8(readAll(mix + "/mixmaster.args")).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(args, QStringList({"-l", "mixa,*", "-c", "2", "-o", packetFile}));
    const QByteArray in = readAll(mix + "/mixmaster.in");
    EXPECT_TRUE(in.startsWith("To: bob@example.org\nSubject: Lunch plans\n\nHello Bob,\n")) << in.toStdString();
    EXPECT_FALSE(QFile::exists(packetFile)) << "the packet file is a temporary file";
    const QByteArray header = folder_.header();
    EXPECT_TRUE(header.contains("\r\n---MultiPart\r\n2\r\n")) << header.toStdString();
    EXPECT_TRUE(header.contains("\r\nTo: mixa@mix.test\r\n"));
    EXPECT_TRUE(folder_.folder.read("mail/Letter.1").contains("packet 1 of 2"));
    EXPECT_TRUE(folder_.folder.read("mail/Letter.2").contains("packet 2 of 2"));
    QFile::remove(folder_.folder.file(RunTag + ".TAG"));

    // A chain name that looks like an option never reaches mixmaster.
    QFile::remove(mix + "/mixmaster.args");
    book = plainBook({chainEntry("-l")});
    book.mix = true;
    result = runWith(book, List, mix);
    EXPECT_EQ(result.value(0), "MRV_BOOKERROR");
    EXPECT_FALSE(QFile::exists(mix + "/mixmaster.args"));
}

TEST_F(BookRunErrors, WipeBookRemovesTheBookFile)
{
    MessageBook book = plainBook({});
    book.setSwitch(BookSwitch::WipeBook, true);
    const QStringList result = runWith(book, List);
    ASSERT_EQ(result.value(0), "MRV_BOOKSUCCESS") << result.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder_.bookPath()));
}

// The run's copy for a folder that cannot be made: the run fails, its mail
// files go, and the book stays although it asked to be wiped.
TEST_F(BookRunErrors, AnArchiveFolderThatCannotBeMadeFailsTheRunAndKeepsTheBook)
{
    MessageBook book = plainBook({});
    book.setSwitch(BookSwitch::WipeBook, true);
    book.archiveMode = 0;
    const QString folder = folder_.folder.write("plain", "a file") + "/Sent";
    book[BookField::ArchiveFolder] = folder + "     (Sent Folder)";
    const QStringList result = runWith(book, List);
    EXPECT_EQ(result.value(0), "MRV_BOOKERROR");
    EXPECT_TRUE(result.contains("The archive folder " + folder + " cannot be made.")) << result.join('\n').toStdString();
    EXPECT_FALSE(folder_.mailFiles());
    EXPECT_TRUE(QFileInfo::exists(folder_.bookPath()));
    EXPECT_EQ(folder_.folder.read("plain"), "a file");
}

} // namespace
