// Deleting and wiping from the book panes: which files make a book's set,
// Delete Set over a fixture folder, the wipe batch against a golden file,
// Wipe Set through the real launcher, worker and wipe program on names that
// a shell would misread, and the ways out that remove nothing.
#include "book_sets.h"
#include "dos_session.h"
#include "frm_dos_session.h"
#include "frm_main.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QDir>
#include <QFile>

using namespace morvel;
using morvel::test::RecordingDesktop;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

const QStringList SetFixture = {"X.BK", "X.BK_", "X.BK0", "X.BK1", "X.ASC", "X.1", "X.2", "X.12", "X.TXT",
                                "X.v2.bk", "X.1st draft.tbk", "x.bk", "X.TBK", "X.NBK"};

// Lists only file names, hidden ones included, sorted by name so the result can be compared with
// minus().
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Removes every copy of each gone name, then sorts, so the result lines up with filesIn(). An
// empty gone list just sorts.
QStringList minus(QStringList all, const QStringList &gone)
{
    for (const QString &g : gone)
        all.removeAll(g);
    all.sort();
    return all;
}

// Each test gets three temporary folders: program, books and work. Both book folders point at the
// same folder so every list sees one fixture. The wipe command is set to something other than
// "del".
class BookSetsTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().ProgramDir = program.path();
        shared().Settings[SetBooksFolder] = books.path();
        shared().Settings[SetNymBooksFolder] = books.path();
        shared().Settings[SetWorkPath] = work.path();
        shared().Settings[SetWipeCommand] = QStringLiteral("zapfile /3");
        installDOSSessionBox();
        setModalDriver({});
    }
    void TearDown() override
    {
        // Undoes the hooks tests change: the session waiter, the poll interval (back to 1000) and
        // the session box.
        setDOSSessionWaiter(nullptr);
        setDOSPollInterval(1000);
        DOSSessionBox::unload();
        DialogTest::TearDown();
    }
    // Each file holds its own name as text. The panes are rebuilt afterwards so the lists show the
    // new files.
    void lay(const QStringList &names)
    {
        for (const QString &name : names)
            books.write(name, "text of " + name.toUtf8());
        main.InitBookPanes();
    }
    // With the flag raised, selecting here does not clear the other list, so tests can set
    // selections in several lists. A name that is not listed stops the test.
    void select(FileListBox *list, const QStringList &names)
    {
        main.ClearingSelection = true; // several lists may hold a selection here
        for (const QString &name : names) {
            const QList<QListWidgetItem *> found = list->findItems(name, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << name.toStdString() << " is not listed";
            found.front()->setSelected(true);
        }
        main.ClearingSelection = false;
    }
    // This is where the wipe batch is written, in the work folder.
    QString batchPath() const { return work.file(QStringLiteral("WipeFile.BAT")); }

    TempFolder program, books, work;
    frmMain main;
};

} // namespace

TEST_F(BookSetsTest, ASetIsTheBaseWithItsCaseAndTheExtensionsInAnyCase)
{
    lay(SetFixture);
    // The set of base X holds exactly these eight files, with numeric extensions in text order (1,
    // 12, 2). X.TXT, X.TBK, X.NBK and x.bk are left out.
    const QStringList eight = {"X.BK", "X.BK_", "X.BK0", "X.BK1", "X.ASC", "X.1", "X.12", "X.2"};
    QStringList expected;
    for (const QString &n : eight)
        expected.append(books.file(n));
    // Any member names the set; the base is cut at the last dot.
    for (const char *from : {"X.BK", "X.TBK", "X.NBK", "X.ASC", "X.12"})
        EXPECT_EQ(bookSetFiles(books.file(from)), expected) << from;
    // The base of X.v2.bk is X.v2, and nothing else shares it, so the set is that file alone.
    EXPECT_EQ(bookSetFiles(books.file("X.v2.bk")), QStringList{books.file("X.v2.bk")});
    // The base keeps its case: lower-case x matches only itself.
    EXPECT_EQ(bookSetFiles(books.file("x.bk")), QStringList{books.file("x.bk")});
    EXPECT_EQ(bookSetBase(books.file("X.v2.bk")), books.file("X.v2"));

    struct Case {
        int tab;
        FileListBox *list;
        QString selected;
        QStringList gone;
    } cases[] = {
        {0, main.filMessage, "X.BK", eight},
        {0, main.filTemplates, "X.TBK", eight},
        {1, main.filNym, "X.NBK", eight},
        {0, main.filMessage, "X.v2.bk", {"X.v2.bk"}},
    };
    // The folder is emptied and laid again for each row, because the previous row deleted part of
    // it.
    for (const Case &c : cases) {
        for (const QString &f : filesIn(books.path()))
            QFile::remove(books.file(f));
        lay(SetFixture);
        main.tabMorvel->setTab(c.tab);
        select(c.list, {c.selected});
        scriptedDialogs().expectMsgBox(QStringLiteral("Confirm Delete set of"), vbOK);
        // Index 1 is Delete Set; in these tests 0 is Delete, 2 is Wipe and 3 is Wipe Set.
        main.mnuDelete_Click(1);
        EXPECT_EQ(scriptedDialogs().last().text,
                  QStringLiteral("Delete set of ") + bookSetBase(books.file(c.selected)) +
                      QStringLiteral(" ?\r\n\r\n(All files in the set(s) will be removed, including book, replay "
                                     "book, replay file, and mail files.)"));
        EXPECT_EQ(scriptedDialogs().last().style, vbOKCancel);
        EXPECT_EQ(filesIn(books.path()), minus(SetFixture, c.gone)) << c.selected.toStdString();
    }
}

TEST_F(BookSetsTest, DeleteAndWipeTakeTheSelectedFilesAndGoOnAfterAnError)
{
    RecordingDesktop desk;
    lay({"A.bk", "B.bk", "C.bk", "T.tbk", "U.tbk"});
    // Templates count first; the books' selection only when none is selected.
    select(main.filMessage, {"A.bk", "B.bk", "C.bk"});
    select(main.filTemplates, {"T.tbk"});
    scriptedDialogs().expectMsgBox(QStringLiteral("Delete ") + books.file("T.tbk") + QStringLiteral(" ?"), vbOK);
    // Only T.tbk goes, although three books are selected too.
    main.mnuDelete_Click(0);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Confirm Delete"));
    EXPECT_EQ(filesIn(books.path()), (QStringList{"A.bk", "B.bk", "C.bk", "U.tbk"}));

    // A file gone meanwhile is reported and the others are still deleted.
    select(main.filMessage, {"A.bk", "B.bk", "C.bk"});
    // B.bk is removed behind the list's back, so the list still shows it.
    QFile::remove(books.file("B.bk"));
    scriptedDialogs().expectMsgBox(QStringLiteral("Delete 3 selected files?"), vbOK);
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred during Delete\r\n"), vbOK);
    main.mnuConDelete_Click(0);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Error"));
    EXPECT_EQ(scriptedDialogs().last().style, vbCritical);
    // The error names the missing file's full path, and the remaining selected files are still
    // deleted.
    EXPECT_TRUE(scriptedDialogs().last().text.endsWith(books.file("B.bk")));
    EXPECT_EQ(filesIn(books.path()), QStringList{"U.tbk"});
    // The list is read again after the delete, so it is empty now.
    EXPECT_EQ(main.filMessage->ListCount(), 0);

    // Wipe with the command "del" deletes directly, starting nothing.
    shared().Settings[SetWipeCommand] = QStringLiteral("del");
    select(main.filTemplates, {"U.tbk"});
    scriptedDialogs().expectMsgBox(QStringLiteral("Wipe ") + books.file("U.tbk") + QStringLiteral(" ?"), vbOK);
    main.mnuDelete_Click(2);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Confirm Wipe"));
    EXPECT_TRUE(filesIn(books.path()).isEmpty());
    EXPECT_TRUE(desk.started.isEmpty());

    // Nothing selected, or an index beyond the four: no question at all.
    main.mnuDelete_Click(1);
    // Index 4 is outside 0 to 3; like an empty selection, it must raise no question.
    main.mnuDelete_Click(4);
}

TEST_F(BookSetsTest, TheWipeBatchForTwoSetsMatchesTheGoldenFile)
{
    RecordingDesktop desk;
    QByteArray batch;
    // The batch is captured when the launch is requested, because it is gone afterwards. The
    // marker file at dosMarkerPath is also created here; the short poll interval set below makes
    // the wait end quickly.
    desk.onStart = [&](const StartRequest &) {
        QFile f(batchPath());
        if (f.open(QIODevice::ReadOnly))
            batch = f.readAll();
        QFile(dosMarkerPath()).open(QIODevice::WriteOnly);
    };
    setDOSPollInterval(1);
    QFile golden(QStringLiteral(TEST_DATA_DIR "/mainwindow/fixtures/WipeFile.BAT.golden"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // @DIR@ is filled in once with the temporary path; @CMD@ is filled in per command below.
    const QByteArray goldenText = golden.readAll().replace("@DIR@", books.path().toUtf8());

    // Wipe Set writes and starts the batch even with "del", unlike plain Wipe.
    for (const QString &command : {QStringLiteral("zapfile /3"), QStringLiteral("del")}) {
        for (const QString &f : filesIn(books.path()))
            QFile::remove(books.file(f));
        // Lower-case extensions, a base with spaces and bystanders such as X.TXT and x.bk check
        // that the batch names exactly the two sets.
        lay({"X.BK", "X.bk0", "X.1", "X.12", "X.2", "X.TXT", "x.bk", "X.1st draft.tbk", "Y and Z.bk_", "Y and Z.ASC",
             "Y and Z.3"});
        shared().Settings[SetWipeCommand] = command;
        select(main.filMessage, {"X.BK", "Y and Z.bk_"});
        scriptedDialogs().expectMsgBox(QStringLiteral("Wipe set of 2 selected files?\r\n\r\n(All files"), vbOK);
        main.mnuDelete_Click(3);
        EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Confirm Wipe set of"));
        EXPECT_EQ(batch, QByteArray(goldenText).replace("@CMD@", command.toUtf8())) << command.toStdString();
        ASSERT_FALSE(desk.started.isEmpty());
        const QByteArray input = desk.started.last().standardInput;
        EXPECT_EQ(input.left(1), "d");
        // The text from offset 9 of the session's standard input is the batch path.
        EXPECT_EQ(input.mid(9), batchPath().toUtf8());
        EXPECT_TRUE(desk.started.last().program.endsWith(QStringLiteral("MRVMin.pif")));
        // After the session, the batch file is removed and DOSTagFile is empty again.
        EXPECT_FALSE(QFile::exists(batchPath()));
        EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    }
    EXPECT_EQ(desk.started.size(), 2);

    // A name that would break the batch into two lines is refused.
    QStringList lines;
    QString error;
    // A newline inside a name would split one batch line into two, so the whole name is refused.
    // lines stays empty and error names the reason.
    EXPECT_FALSE(wipeSetLines(books.file("a\ndel /etc/passwd.bk"), QStringLiteral("del"), lines, error));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("line break")));
}

TEST_F(BookSetsTest, WipeSetRemovesOddlyNamedSetsThroughTheRealWorker)
{
    // The real programs are copied with their permissions so they can run from the test's program
    // folder.
    for (const char *name : {"MRVMin.pif", "mrvdos", "zapfile"}) {
        const QString from = QStringLiteral(MORVEL_PROGRAM_DIR "/") + name;
        ASSERT_TRUE(QFile::copy(from, program.file(name)));
        QFile::setPermissions(program.file(name), QFile::permissions(from));
    }
    // Without a recording desktop, the launch goes through the real one.
    setDesktop(nullptr);
    setDOSPollInterval(10);
    // These bases hold a space, quotes, a leading dash and a command substitution, names a shell
    // could misread.
    const QStringList bases = {"a b", "it's \"q\"", "-rf", "$(touch Y)"};
    QStringList sets, selection;
    for (const QString &b : bases) {
        selection.append(b + ".bk");
        for (const char *ext : {".bk", ".BK0", ".BK1", ".ASC", ".1", ".23"})
            sets.append(b + QString::fromLatin1(ext));
    }
    // Bystanders share a base with a set but are not members (.txt, .TBK, a doubled extension), or
    // have a base of their own.
    const QStringList bystanders = {"a b.txt", "-rf.TBK", "keep.bk", "$(touch Y).bk.txt", "a.bk"};
    lay(sets + bystanders);
    const QStringList programBefore = filesIn(program.path());
    select(main.filMessage, selection);

    scriptedDialogs().expectMsgBox(QStringLiteral("Wipe set of 4 selected files?"), vbOK);
    main.mnuDelete_Click(3);
    EXPECT_EQ(filesIn(books.path()), minus(bystanders, {}));
    EXPECT_TRUE(filesIn(work.path()).isEmpty());
    EXPECT_EQ(filesIn(program.path()), programBefore);
    // A run of $(touch Y) by a shell would leave a file Y in the current folder.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("Y"))));
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
    EXPECT_FALSE(DOSSessionBox::isLoaded());
    // Only a.bk and keep.bk still match the message-book pattern.
    EXPECT_EQ(main.filMessage->ListCount(), 2); // a.bk and keep.bk
}

TEST_F(BookSetsTest, CancelAtTheQuestionOrWhileAnotherSessionRunsRemovesNothing)
{
    RecordingDesktop desk;
    lay(SetFixture);
    select(main.filMessage, {"X.BK"});
    scriptedDialogs().expectMsgBox(QStringLiteral("Confirm Wipe set of"), vbCancel);
    main.mnuDelete_Click(3);
    scriptedDialogs().expectMsgBox(QStringLiteral("Confirm Delete set of"), vbCancel);
    // Both Cancel answers come before any file is touched, and no batch is written.
    main.mnuDelete_Click(1);
    EXPECT_EQ(filesIn(books.path()), minus(SetFixture, {}));
    EXPECT_FALSE(QFile::exists(batchPath()));

    // A set DOSTagFile stands for a session already running, which blocks the wipe.
    shared().DOSTagFile = QStringLiteral("BUSY0001.TAG");
    scriptedDialogs().expectMsgBox(QStringLiteral("Confirm Wipe set of"), vbOK);
    scriptedDialogs().expectMsgBox(QStringLiteral("Another DOS Session is running."), vbRetry);
    // After Retry the busy message returns under this title, and Cancel ends the wipe.
    scriptedDialogs().expectMsgBox(QStringLiteral("Wipe Selected Files"), vbCancel);
    main.mnuDelete_Click(3);
    EXPECT_EQ(scriptedDialogs().last().style, vbRetryCancel);
    EXPECT_EQ(filesIn(books.path()), minus(SetFixture, {}));
    EXPECT_FALSE(QFile::exists(batchPath()));
    EXPECT_TRUE(desk.started.isEmpty());
    // The other session's tag is left as it was.
    EXPECT_EQ(shared().DOSTagFile, QStringLiteral("BUSY0001.TAG"));
    // The lists are not read again: the selection is still there.
    EXPECT_TRUE(main.filMessage->findItems(QStringLiteral("X.BK"), Qt::MatchExactly).front()->isSelected());
}
