// The nym book window's run: the checks before a run, waiting for a busy
// session, the worker's result as the window reads it, aborting and
// closing during a run, the test reply-block book and Open Message Book.
// The worker is played by a recording desktop.
#include "nym_book_window_fixture.h"

#include "linked_windows_double.h"
#include "nym_run.h"
#include "recording_desktop.h"
#include "reply_test_book.h"
#include "wait_for_events.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>

using namespace morvel;
using namespace morvel::test;

namespace {

// Builds one remailer stats line. The name is padded to ten characters, and cls is the class
// letter before the final '4'. For example, "alpha" gets five spaces after "(alpha) ", while
// "longremailer" has twelve characters and gets none.
QString remailerLine(const QString &name, QChar cls)
{
    return name.toLower() + QStringLiteral("@rem.test (") + name + QStringLiteral(") ") +
           QString(std::max<qsizetype>(0, 10 - name.size()), u' ') + QStringLiteral("555555555555  1:00 100  LCPE") +
           cls + u'4';
}

class NymBookRunTest : public NymBookWindowTest {
protected:
    RecordingDesktop desk;
    // What the played worker appends to the job file; nullopt: nothing.
    std::optional<QByteArray> answer;
    // Runs with the job tag before the answer is appended, so a test can read the job file or
    // leave files in the work folder.
    std::function<void(const QString &tag)> alsoDo;

    void SetUp() override
    {
        NymBookWindowTest::SetUp();
        setDesktop(&desk);
        shared().Settings[SetWipeCommand] = "del";
        shared().NymOptions[0] = folder.mkdir("work");
        // Short poll intervals make the wait and result timers tick within the test's timeouts;
        // TearDown restores 3000 and 2000.
        frmNBook0::setRunPollIntervals(20, 20);
        answer = PartMarker.toUtf8() + "\r\nMRV_BOOKSUCCESS\r\none\r\ntwo\r\nRequest written.\r\n";
        // The played worker reads the 8-character tag after the mode letter of its standard input.
        // It appends the answer to tag.RUN, and only then writes the empty tag.TAG.
        desk.onStart = [this](const StartRequest &r) {
            const QString in = QString::fromUtf8(r.standardInput);
            const QString tag = in.mid(1, 8);
            if (alsoDo)
                alsoDo(tag);
            if (answer) {
                QFile job(folder.file(tag + ".RUN"));
                if (job.open(QIODevice::Append))
                    job.write(*answer);
            }
            folder.write(tag + ".TAG", {});
        };
    }
    void TearDown() override
    {
        if (frmNBook0 *w = NymBookWindow::peek()) {
            // The run state is cleared so that the base teardown's unload does not ask about
            // aborting a run.
            w->tmrWait->stop();
            w->RunInProgress = false;
        }
        setDesktop(nullptr);
        frmNBook0::setRunPollIntervals(3000, 2000);
        NymBookWindowTest::TearDown();
    }
    static bool waitFor(const std::function<bool()> &done, int ms = 5000) { return waitForEvents(done, ms); }
    // A window counts as idle only when no run or session wait is pending, its timer is stopped
    // and Run is enabled again.
    static bool idle(const frmNBook0 &w)
    {
        return !w.RunInProgress && !w.WaitingForSession && !w.tmrWait->isActive() && w.cmdRun->isEnabled();
    }
    // The job and tag files sit in the folder root, and every finished or aborted run must remove
    // them.
    QStringList runFiles() const { return QDir(folder.path()).entryList({"*.RUN", "*.TAG"}, QDir::Files); }

    // A runnable book: one active block through one remailer, saved, then
    // its file removed so that a save shows.
    frmNBook0 &openRunnable()
    {
        NymBook b;
        b.From = "nym@nym.test";
        b.UserID = "nym@nym.test";
        b.ReplyBlock = 1;
        // Block 1 is active, with a To header and a chain of the nym server and one remailer,
        // Alpha, so every pre-run check passes by default.
        b.BlockFields[1][ColActive] = " 1";
        b.BlockFields[1][ColToHead] = "Anon-To:";
        b.BlockFields[1][ColTo] = "me@final.test";
        b.BlockChains[1] = {"Nym-Server", "Alpha", ""};
        EXPECT_TRUE(writeNymBookFile(books("Acct.nbk"), nymBookBytes(b, false, "1.3.6", QDate::currentDate())));
        frmNBook0 &w = open(books("Acct.nbk"));
        // The class letters are R for alpha, M for mike and X for xray and longremailer; the remix
        // cases rely on them.
        w.remailers.lines = {remailerLine("alpha", u'R'), remailerLine("mike", u'M'), remailerLine("xray", u'X'),
                             remailerLine("longremailer", u'X')};
        QFile::remove(books("Acct.nbk"));
        return w;
    }
    static void setChain(frmNBook0 &w, int block, const QStringList &chain)
    {
        auto &row = w.BlockChains[block];
        // Every chain position is written, and those past the list are blanked, so a shorter chain
        // drops the old hops. The current block is redrawn so the window shows the new chain.
        for (int j = 0; j < NymChainLength; ++j)
            row[j] = j < chain.size() ? chain[j] : QString();
        if (block == w.CurrentBlock)
            w.ShowReplyBlock();
    }
};

} // namespace

TEST_F(NymBookRunTest, ChecksBeforeARun)
{
    struct Box {
        const char *fragment;
        int answer;
    };
    struct Case {
        const char *name;
        std::function<void(frmNBook0 &)> setUp;
        QList<Box> boxes;
        bool runs;
    };
    // Each case lists the message boxes it expects with their answers, and whether the run goes
    // ahead. A run that goes ahead saves the book, waits for the busy session and keeps
    // OpenAfterRun.
    const QList<Case> cases = {
        {"empty From", [](frmNBook0 &w) { w.cboFrom->setEditText(""); },
         {{"The From field must contain your full nym account address.", vbOK}}, false},
        {"From starting with @", [](frmNBook0 &w) { w.cboFrom->setEditText("@nym.test"); },
         {{"The From field must contain your full nym account address.", vbOK}}, false},
        {"no configuration option", [](frmNBook0 &w) { w.chkReplyBlock->setChecked(false); },
         {{"You have selected no account configuration options", vbOK}}, false},
        {"active block without a To", [](frmNBook0 &w) {
             // An active block whose To holds only blanks counts as having no To header.
             w.BlockFields[2][ColActive] = "1";
             w.BlockFields[2][ColToHead] = "Anon-To:";
             w.BlockFields[2][ColTo] = "  ";
         },
         {{"Reply Block 2 does not contain a To header.", vbOK}}, false},
        {"no active block", [](frmNBook0 &w) { w.chkActive->setChecked(false); },
         {{"You have activated no reply blocks.", vbOK}}, false},
        {"a deletion needs no block", [](frmNBook0 &w) {
             // A delete command needs no active reply block.
             w.chkActive->setChecked(false);
             w.chkNymCommands->setChecked(true);
             w.optDelete->setChecked(true);
         },
         {}, true},
        {"zero remailers warned once, OK", [](frmNBook0 &w) {
             // Options[1] turns on the zero-remailer warning. Blocks 1 and 2 both use no remailer,
             // yet a single box is expected.
             shared().Options[1] = "1";
             setChain(w, 1, {"Nym-Server", ""});
             w.BlockFields[2] = w.BlockFields[1];
             w.BlockFields[2][ColActive] = "1";
         },
         {{"One or more reply blocks use no remailers.", vbOK}}, true},
        {"zero remailers, Cancel", [](frmNBook0 &w) {
             shared().Options[1] = "1";
             setChain(w, 1, {"Nym-Server", ""});
         },
         {{"Zero Remailers Warning", vbCancel}}, false},
        {"remix: R then M passes", [](frmNBook0 &w) {
             w.mnuRemix->setChecked(true);
             // Under remix, an R hop followed by an M hop passes without a box, while M before R
             // asks.
             setChain(w, 1, {"Nym-Server", "Alpha", "Mike", ""});
         },
         {}, true},
        {"remix: a 12-character X name", [](frmNBook0 &w) {
             w.mnuRemix->setChecked(true);
             // A Remix-To on the 12-character X remailer passes; the name is found even without
             // padding after it.
             setChain(w, 1, {"Nym-Server", "Longremailer     ;Remix-To", "Mike", ""});
         },
         {}, true},
        {"remix: M first, Cancel", [](frmNBook0 &w) {
             w.mnuRemix->setChecked(true);
             setChain(w, 1, {"Nym-Server", "Mike", "Alpha", ""});
         },
         {{"Reply Block 1 does not appear to be remix compliant.", vbCancel}}, false},
        {"remix: Remix-To at an R hop warned, OK", [](frmNBook0 &w) {
             w.mnuRemix->setChecked(true);
             // Alpha is class R, so a Remix-To there warns, and OK lets the run go ahead.
             setChain(w, 1, {"Nym-Server", "Alpha     ;Remix-To", "Mike", ""});
         },
         {{"Remailer Alpha does not appear to support Remix-To.", vbOK}}, true},
        {"remix: Remix-To warning, Cancel", [](frmNBook0 &w) {
             w.mnuRemix->setChecked(true);
             // The Remix-To check ignores case.
             setChain(w, 1, {"Nym-Server", "Mike     ;remix-to", ""});
         },
         {{"Remix-To Not Supported", vbCancel}}, false},
        {"registry: unknown account, Cancel", [](frmNBook0 &) { shared().Options[10] = "1"; },
         {{"This account does not appear in the Nym Accounts Registry.", vbCancel}}, false},
        {"registry: unknown account, No", [](frmNBook0 &) { shared().Options[10] = "1"; },
         {{"Update Nym Accounts Registry?", vbNo}}, true},
        {"registry: same phrases under another first line", [](frmNBook0 &w) {
             shared().Options[10] = "1";
             shared().NymTable[0][0] = "nym@nym.test";
             shared().NymTable[0][2] = "nym@nym.test";
             setChain(w, 1, {"Nym-Server", "Alpha     ;Encrypt-Key: p1", ""});
             const QString set = w.BuildPassphraseSet(true);
             ASSERT_TRUE(set.contains("\r\n"));
             // The stored set differs only in its first line, and the run passes without a box, so
             // the comparison skips the header line.
             shared().NymConvPass[0][0] = "---block = other line" + set.mid(set.indexOf("\r\n"));
         },
         {}, true},
        {"registry: other UserID, Cancel", [](frmNBook0 &w) {
             shared().Options[10] = "1";
             shared().NymTable[0][0] = "nym@nym.test";
             shared().NymTable[0][2] = "someone else";
             shared().NymConvPass[0][0] = w.BuildPassphraseSet(true);
         },
         {{"do not match the Nym Accounts Registry.", vbCancel}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shared().Options[1] = "0";
        shared().Options[10] = "0";
        shared().NymTable = {};
        shared().NymConvPass = {};
        shared().DOSTagFile = "BUSYSESS.TAG"; // a passing run waits and writes no job
        frmNBook0 &w = openRunnable();
        c.setUp(w);
        for (const Box &b : c.boxes)
            scriptedDialogs().expectMsgBox(QLatin1String(b.fragment), b.answer);
        w.cmdAndOpen_Click();
        scriptedDialogs().verifyAndReset();
        EXPECT_EQ(QFile::exists(books("Acct.nbk")), c.runs);
        EXPECT_EQ(w.WaitingForSession, c.runs);
        EXPECT_EQ(w.OpenAfterRun, c.runs);
        EXPECT_TRUE(runFiles().isEmpty());
        // A status click during the session wait aborts it, which returns the window to idle and
        // clears OpenAfterRun.
        w.barStat_click();
        EXPECT_TRUE(idle(w));
        EXPECT_FALSE(w.OpenAfterRun);
        NymBookWindow::unload();
        // Deferred deletes are flushed so that the next case opens a fresh window.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // No case reached the worker, because every passing case stopped at the session wait.
    EXPECT_TRUE(desk.started.isEmpty());
}

TEST_F(NymBookRunTest, AnEmptyUserIdTakesTheFromAndIsSaved)
{
    frmNBook0 &w = openRunnable();
    w.txtUserID->clear();
    shared().DOSTagFile = "BUSYSESS.TAG";
    w.cmdRun_Click();
    // An empty user ID is filled from From before the save, so the saved book holds it.
    EXPECT_EQ(w.txtUserID->text(), "nym@nym.test");
    EXPECT_TRUE(folder.read("NymBooks/Acct.nbk").contains("UserID: nym@nym.test\r\n"));
}

TEST_F(NymBookRunTest, ABusySessionWaitsThenRunsWhenFree)
{
    frmNBook0 &w = openRunnable();
    // DOSTagFile names another session, so the run waits instead of writing a job.
    shared().DOSTagFile = "OTHERSES.TAG";
    w.cmdRun_Click();
    EXPECT_TRUE(w.WaitingForSession);
    EXPECT_EQ(w.statusText(), "Waiting for available DOS session... (Click here to abort)");
    EXPECT_FALSE(w.cmdRun->isEnabled());
    EXPECT_FALSE(w.mnuFile->menuAction()->isEnabled());
    EXPECT_TRUE(w.txtUserID->isEnabled()); // the account stays editable
    EXPECT_TRUE(QFile::exists(books("Acct.nbk")));
    // Still busy: the ticks change nothing.
    waitFor([] { return false; }, 100);
    EXPECT_TRUE(desk.started.isEmpty());

    shared().DOSTagFile.clear();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    ASSERT_EQ(desk.started.size(), 1);
    const StartRequest &r = desk.started.first();
    EXPECT_TRUE(r.program.endsWith("/MRVWin.pif")) << r.program.toStdString();
    const QString in = QString::fromUtf8(r.standardInput);
    // The worker's standard input is the mode letter and the 8-character tag, 9 characters in all.
    EXPECT_EQ(in.size(), 9); // "N" and the tag, nothing after it
    EXPECT_EQ(in.left(1), "N");
    EXPECT_EQ(w.statusText(), "Request written.");
    EXPECT_TRUE(runFiles().isEmpty());
    // After the run, the session is free again and the job files are gone.
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());

    // Minimised: "n" through MRVMin.pif.
    w.chkMin->setChecked(true);
    w.cmdRun_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    EXPECT_TRUE(desk.started.last().program.endsWith("/MRVMin.pif"));
    EXPECT_EQ(QString::fromUtf8(desk.started.last().standardInput).left(1), "n");
}

TEST_F(NymBookRunTest, TheJobFileAsTheWorkerFindsIt)
{
    frmNBook0 &w = openRunnable();
    shared().Settings[SetPGPCommand] = "pgp +armorlines=0";
    shared().Settings[SetMixmasterPath] = "/opt/mix";
    shared().NymOptions[0] = folder.file("nym work"); // the whole path, blank and all
    QStringList seen;
    // With no answer, the job file has no result block, so the window reports an unknown problem.
    answer.reset();
    alsoDo = [&](const QString &tag) {
        seen = QString::fromUtf8(folder.read(tag + ".RUN")).split("\r\n");
        // The job file holds passphrases, so its read permission for group and others is expected
        // to be cleared.
        EXPECT_EQ(QFileInfo(folder.file(tag + ".RUN")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                  QFile::Permissions());
    };
    scriptedDialogs().expectMsgBox("Run unsuccessful.  (Unknown problem.)", vbOK);
    w.cmdRun_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    // 13 job lines, the four remailer lines, the closing empty line, and
    // what follows the last CR LF.
    ASSERT_EQ(seen.size(), 19);
    EXPECT_EQ(seen.mid(17), QStringList({"", ""}));
    EXPECT_EQ(seen[4], "Created " + QDate::currentDate().toString("M/d/yyyy"));
    EXPECT_EQ(seen[5], books("Acct.nbk"));
    EXPECT_EQ(seen[6], folder.file("NymBooks/"));
    EXPECT_EQ(seen[7], folder.file("nym work"));
    EXPECT_EQ(seen[10], "/opt/mix");
    EXPECT_EQ(seen[11], "");
    EXPECT_EQ(seen.mid(12, 5), QStringList({"---RemailerList"}) + w.remailers.lines.mid(0, 4));
    EXPECT_TRUE(QFileInfo(folder.file("nym work")).isDir());
    EXPECT_TRUE(runFiles().isEmpty()); // the job file goes even without a result
}

TEST_F(NymBookRunTest, ResultsAsTheWindowReadsThem)
{
    const QByteArray M = PartMarker.toUtf8();
    struct Case {
        const char *name;
        QStringList remailers;
        std::optional<QByteArray> answer;
        const char *box;  // the Run Error text, or null for success
        bool opens;
    };
    const QList<Case> cases = {
        {"success", {}, M + "\r\nMRV_BOOKSUCCESS\r\na\r\nb\r\nDone.\r\n", nullptr, true},
        {"error with C and B", {},
         M + "\r\nMRV_BOOKERROR\r\nx\r\ny\r\nFirst line\r\nSecond line\r\n" + M + "\r\nstep\r\nwhat\r\n",
         "First line\r\nSecond line\r\n(what [step])", false},
        {"error without C", {}, M + "\r\nMRV_BOOKERROR\r\nx\r\ny\r\nOnly line\r\n" + M + "\r\nstep\r\n\r\n",
         "Only line\r\n", false},
        {"no result block", {}, std::nullopt, "Run unsuccessful.  (Unknown problem.)", false},
        {"a remailer line fakes success", {PartMarker, "MRV_BOOKSUCCESS", "1", "2", "Faked"}, std::nullopt,
         "Run unsuccessful.  (Unknown problem.)", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinkedWindowDoubles doubles({{WindowKind::MessageBook0, "mbook0"}});
        frmNBook0 &w = openRunnable();
        w.remailers.lines += c.remailers;
        // A message book exists, so a successful run can open it; a failed run must not.
        folder.write("NymBooks/Acct.bk", "MRV_MSGBOOK\r\n");
        answer = c.answer;
        if (c.box)
            scriptedDialogs().expectMsgBox(QLatin1String(c.box), vbOK);
        w.cmdAndOpen_Click();
        ASSERT_TRUE(waitFor([&] { return idle(w); }));
        if (c.box) {
            ASSERT_FALSE(scriptedDialogs().shown().isEmpty());
            EXPECT_EQ(scriptedDialogs().last().text, QLatin1String(c.box));
            EXPECT_EQ(scriptedDialogs().last().title, "Run Error");
        } else {
            EXPECT_EQ(w.statusText(), "Done.");
        }
        scriptedDialogs().verifyAndReset();
        // The message book window opens only on success, and every case asks the main window to
        // refresh.
        EXPECT_EQ(doubles[WindowKind::MessageBook0].shows, c.opens ? 1 : 0);
        EXPECT_FALSE(w.OpenAfterRun);
        EXPECT_TRUE(runFiles().isEmpty());
        EXPECT_GE(main.refreshes, 1);
        shared().BookPaths = {};
        NymBookWindow::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(NymBookRunTest, AbortAndClosingStopTheWorkerAndFreeTheSession)
{
    frmNBook0 &w = openRunnable();
    // Without onStart no tag is ever written, so the run stays in progress until it is stopped.
    desk.onStart = nullptr; // the worker keeps running
    w.cmdRun_Click();
    ASSERT_TRUE(w.RunInProgress);
    ASSERT_EQ(runFiles().size(), 1);
    const qint64 id = *w.RunProcess;
    w.barStat_click();
    // The status click stops the exact process the run started, then removes its files and frees
    // the session.
    EXPECT_EQ(desk.stopped, QList<qint64>{id});
    EXPECT_EQ(w.statusText(), "Run aborted.");
    EXPECT_TRUE(idle(w));
    EXPECT_TRUE(runFiles().isEmpty());
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());

    // Closing during a run: No keeps the run, Yes stops it.
    w.cmdRun_Click();
    const qint64 second = *w.RunProcess;
    scriptedDialogs().expectMsgBox("A run is in progress.  Abort?", vbNo);
    // Answering No keeps the run and refuses the unload; answering Yes stops the second worker and
    // cleans up as an abort does.
    EXPECT_FALSE(NymBookWindow::unload());
    EXPECT_TRUE(w.RunInProgress);
    scriptedDialogs().expectMsgBox("DOS Session In Progress", vbYes);
    EXPECT_TRUE(NymBookWindow::unload());
    EXPECT_EQ(desk.stopped.last(), second);
    EXPECT_TRUE(runFiles().isEmpty());
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}

TEST_F(NymBookRunTest, AStatusClickWithoutARunShowsTheBookAndEndsACollection)
{
    frmNBook0 &w = openRunnable();
    w.remailers.updated = "12-Dec-26";
    // A status click with no run shows the book's path, its active block count and the stats date,
    // and ends a passphrase collection.
    w.collector.CollectMode = PassphraseCollector::ForPassBox;
    w.barStat_click();
    EXPECT_EQ(w.statusText(), books("Acct.nbk") + "     Active Reply Blocks: 1     Stats: 12-Dec-26");
    EXPECT_EQ(w.collector.CollectMode, PassphraseCollector::Idle);
    w.setStatusText("typing");
    w.collector.CollectMode = PassphraseCollector::Waiting;
    w.barStat_click();
    // While the collector is only Waiting, the click leaves the status text as it was but still
    // ends the collection.
    EXPECT_EQ(w.statusText(), "typing");
    EXPECT_EQ(w.collector.CollectMode, PassphraseCollector::Idle);
}

TEST_F(NymBookRunTest, TemporariesOfTheRunAreOfferedForDeletion)
{
    frmNBook0 &w = openRunnable();
    const QString work = shared().NymOptions[0];
    folder.write("work/other.tmp", "x");
    // The worker leaves one file named with this run's prefix, while other.tmp belongs to no run.
    alsoDo = [&](const QString &tag) { folder.write("work/" + nymTempPrefix(tag) + "a.tmp", "x"); };
    const QString question = "Temporary files from this run remain in the workpath (" + work + ")";
    // Cancel keeps the files: both remain after the first run.
    scriptedDialogs().expectMsgBox(question, vbCancel);
    w.cmdRun_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    EXPECT_EQ(QDir(work).entryList(QDir::Files).size(), 2);
    scriptedDialogs().verifyAndReset();

    // With a trailing slash on the work path, OK deletes the run's files only.
    shared().NymOptions[0] = work + "/";
    scriptedDialogs().expectMsgBox(question, vbOK);
    w.cmdRun_Click();
    ASSERT_TRUE(waitFor([&] { return idle(w); }));
    const QStringList left = QDir(work).entryList(QDir::Files);
    EXPECT_EQ(left.size(), 2); // the first run's, left by Cancel, and other.tmp
    EXPECT_TRUE(left.contains("other.tmp"));
}

TEST_F(NymBookRunTest, TestReplyBlockWritesTheBookAndAsksBeforeReplacingARequest)
{
    LinkedWindowDoubles doubles({{WindowKind::MessageBook0, "mbook0"}});
    frmNBook0 &w = openRunnable();
    w.cboXHead[0]->setEditText("Subject:");
    w.txtXHead[0]->setText("Test");
    const QString path = folder.file("NymBooks/Acct.bk");

    // Open Message Book before anything was written.
    scriptedDialogs().expectMsgBox("The Message Book " + path + " was not found.", vbOK);
    // Before any test book exists, Open Message Book reports the missing file and opens nothing.
    w.mnuOpenBook_Click();
    EXPECT_EQ(scriptedDialogs().last().title, "File Not Found");
    EXPECT_EQ(doubles[WindowKind::MessageBook0].shows, 0);

    w.mnuTestBlock_Click();
    EXPECT_TRUE(isReplaceableByTestBook(path));
    // The test book takes the block's To and the extra header, and it opens in message book window
    // 0.
    EXPECT_TRUE(folder.read("NymBooks/Acct.bk").contains("To: me@final.test\r\nSubject: Test\r\n"));
    EXPECT_EQ(doubles[WindowKind::MessageBook0].shows, 1);
    EXPECT_EQ(shared().BookPaths[0], path);

    // A test book is replaced without a question, and holds reply-block
    // passphrases: a copy that others could read becomes the owner's alone.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    w.mnuTestBlock->trigger();
    EXPECT_EQ(doubles[WindowKind::MessageBook0].shows, 2);
    // The mask 0x7077 covers the owner, group and other bits. 0x6000 is owner read and write only,
    // so the group and other read bits set above are gone.
    EXPECT_EQ(QFile::permissions(path).toInt() & 0x7077, 0x6000);
    // A run's request is not replaced without a question.
    EXPECT_EQ(shared().BookPaths[5], path); // window 0 holds a book: through "R"
    // A book with a version and a creation line is a run's request, not a test book, so replacing
    // it asks first.
    const QByteArray request = "MRV_MSGBOOK\r\na\r\nb\r\nVersion 1.3.6\r\nCreated 13-Dec-26\r\n";
    folder.write("NymBooks/Acct.bk", request);
    scriptedDialogs().expectMsgBox("Replace it?", vbNo);
    w.mnuTestBlock_Click();
    // Answering No leaves the request untouched and opens nothing.
    EXPECT_EQ(folder.read("NymBooks/Acct.bk"), request);
    EXPECT_EQ(doubles[WindowKind::MessageBook0].shows, 2);
    scriptedDialogs().expectMsgBox("Replace it?", vbYes);
    w.mnuTestBlock_Click();
    // Answering Yes writes a test book in place of the request and opens it.
    EXPECT_TRUE(isReplaceableByTestBook(path));
    EXPECT_EQ(doubles[WindowKind::MessageBook0].shows, 3);
}
