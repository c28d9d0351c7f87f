// The Mail Queue window driven offscreen, and queueing from a book window:
// the list and its notification, the guards of Delete and Clear, the send
// timer, the window closed while a message goes out, and the queue mode.
#include "queue_fixture.h"
#include "queue_window_fixture.h"
#include "scripted_smtp_server.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

using namespace morvel;
using namespace morvel::test;

namespace {

// Forwards every box to the scripted double after running a hook, which
// plays what happens while the box is open.
class BoxWithHook : public Dialogs {
public:
    // Runs before the scripted answer is taken, so a test can change the queue while the
    // confirmation box counts as open. When it is empty, the box is simply forwarded.
    std::function<void()> whileOpen;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        if (whileOpen)
            whileOpen();
        // The code under test gets the scripted double's answer, so expectMsgBox and
        // verifyAndReset still check every box that passes through here.
        return scriptedDialogs().msgBox(text, style, title);
    }
    std::optional<QString> inputBox(const QString &p, const QString &t, const QString &d, bool pw) override
    {
        return scriptedDialogs().inputBox(p, t, d, pw);
    }
    std::optional<QString> openFile(const FileDialogRequest &r) override { return scriptedDialogs().openFile(r); }
    std::optional<QString> saveFile(const FileDialogRequest &r) override { return scriptedDialogs().saveFile(r); }
    std::optional<FontChoice> chooseFont(const FontChoice &f) override { return scriptedDialogs().chooseFont(f); }
};

class QueueWindowTest : public QueueWindowFixture {
protected:
    void SetUp() override
    {
        QueueWindowFixture::SetUp();
        // Shortens each second the SMTP code waits to 100 ms, so the timed steps of a send end
        // quickly. TearDown sets it back to 0 so later tests do not inherit it.
        SmtpControl::setSecondLengthMs(100);
    }
    void TearDown() override
    {
        // The window is unloaded before the scripted double is put back, because a test may have
        // installed a BoxWithHook that lives on its stack and goes away when the test ends.
        unloadQueueWindow();
        SmtpControl::setSecondLengthMs(0);
        setDialogs(&scriptedDialogs());
        BookRunTest::TearDown();
    }
    // Row texts of lstMail, top to bottom; in these tests the last row is always the "Log" row.
    static QStringList lines(const frmQueue &w)
    {
        QStringList out;
        for (int i = 0; i < w.lstMail->count(); ++i)
            out << w.lstMail->item(i)->text();
        return out;
    }
    static QString shown(const frmQueue &w) { return w.txtAbout->toPlainText(); }
};

} // namespace

TEST_F(QueueWindowTest, LoadListsTheQueueAndTheMarkerReloadsItKeepingTheShownHeaders)
{
    frmQueue &w = QueueWindow::get();
    EXPECT_TRUE(shared().QueueWindowOpen);
    // With no queued files, only the Log row is listed.
    EXPECT_EQ(lines(w), QStringList{"Log"});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Mail Queue"));
    EXPECT_FALSE(w.cmdAbort->isEnabled());
    EXPECT_FALSE(w.chkSend->isChecked());

    writeQueuedMessage(queueDir, 0);
    // Appending PartMarker to the channel text is how another window tells this one that the queue
    // changed; it makes the window reload the list.
    w.setChannelText(w.channelText() + PartMarker);
    ASSERT_EQ(lines(w).size(), 2);
    // Columns of a row: state, file name, addressee, then the date.
    EXPECT_TRUE(lines(w)[0].startsWith(QStringLiteral("Queued      Letter0     bob0@example.invalid     12-Dec-26")));
    w.lstMail->setCurrentRow(0);
    const QString headers = shown(w);
    EXPECT_TRUE(headers.contains(QStringLiteral("Subject: Queued 0"))) << headers.toStdString();

    // Another book window queues while the headers are shown.
    writeQueuedMessage(queueDir, 1);
    w.setChannelText(w.channelText() + PartMarker);
    EXPECT_EQ(lines(w).size(), 3);
    EXPECT_EQ(lines(w).last(), QStringLiteral("Log"));
    // The reload adds a row but keeps the selected row and the headers already shown.
    EXPECT_EQ(shown(w), headers);
    EXPECT_EQ(w.lstMail->currentRow(), 0);

    // The log line shows the log with the caret at its end.
    w.queue.QueueLog = QStringLiteral("first\r\nlast\r\n");
    w.lstMail->setCurrentRow(2);
    // The log's CR LF line ends are shown as single LF in txtAbout.
    EXPECT_EQ(shown(w), QStringLiteral("first\nlast\n"));
    EXPECT_EQ(w.txtAbout->textCursor().position(), shown(w).size());

    w.move(40, 50);
    ASSERT_TRUE(QueueWindow::unload());
    EXPECT_FALSE(shared().QueueWindowOpen);
    // Unloading stores the position at 15 units per pixel: x = 40 gives 600.
    EXPECT_EQ(shared().PosQueue[0], 40 * 15);
}

TEST_F(QueueWindowTest, DeleteAndClearLeaveARowBeingSentAlone)
{
    BoxWithHook boxes;
    setDialogs(&boxes);
    frmQueue &w = QueueWindow::get();
    struct Case {
        const char *name;
        std::function<void(frmQueue &)> whileOpen; // the box's answer is OK
        bool deleted;
    };
    // A confirmed box deletes. If a pass starts on the row, or finishes sending it, while the box
    // is open, the row must be left alone after the OK.
    const Case cases[] = {
        {"confirmed", {}, true},
        {"a pass starts on the row", [](frmQueue &q) { q.queue.SendingRow = 0; }, false},
        {"a pass sends the row", [](frmQueue &q) {
             q.queue.row(0).file.clear();
             q.queue.row(0).state = QueueState::Sent;
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the same start: one queued file, no row being sent, an empty queue
        // model and a list holding only the Log row.
        writeQueuedMessage(queueDir, 0);
        w.cmdClear->setEnabled(true);
        w.queue.SendingRow = -1;
        w.queue.clear();
        w.lstMail->clear();
        w.lstMail->addItem(QStringLiteral("Log"));
        w.RefreshQueue();
        w.lstMail->setCurrentRow(0);
        // Assigned anew on each pass so the hook sees the current case; the capture by reference
        // stays valid because the hook is cleared before the loop's locals go away.
        boxes.whileOpen = [&] { if (c.whileOpen) c.whileOpen(w); };
        scriptedDialogs().expectMsgBox(QStringLiteral("Delete selected message from queue?"), vbOK);
        w.cmdDelete_Click();
        EXPECT_EQ(queueDir.exists(QStringLiteral("Mail0.bk0")), !c.deleted);
        EXPECT_EQ(w.queue.row(0).state == QueueState::Deleted, c.deleted);
        // Checks that the expected box came and clears the script before the next case.
        scriptedDialogs().verifyAndReset();
    }
    // A row being sent, or already sent, asks nothing.
    boxes.whileOpen = {};
    // SendingRow 0 marks row 0 as in progress, so Delete and Clear must return without a box; no
    // box is scripted here.
    w.queue.SendingRow = 0;
    w.cmdDelete_Click();
    w.cmdClear_Click();
    EXPECT_TRUE(queueDir.exists(QStringLiteral("Mail0.bk0")));

    // Clear: refused when a pass starts while its box is open, else done.
    w.queue.SendingRow = -1;
    w.queue.clear();
    w.RefreshQueue();
    boxes.whileOpen = [&] { w.queue.SendingRow = 0; };
    scriptedDialogs().expectMsgBox(QStringLiteral("Delete all messages from mail queue?"), vbOK);
    w.cmdClear_Click();
    EXPECT_TRUE(queueDir.exists(QStringLiteral("Mail0.bk0")));
    // The refused Clear leaves the queued row in the list beside the Log row.
    EXPECT_GT(lines(w).size(), 1);
    w.queue.SendingRow = -1;
    boxes.whileOpen = {};
    scriptedDialogs().expectMsgBox(QStringLiteral("Delete all messages from mail queue?"), vbOK);
    w.cmdClear_Click();
    EXPECT_FALSE(queueDir.exists(QStringLiteral("Mail0.bk0")));
    EXPECT_EQ(lines(w), QStringList{"Log"});
    EXPECT_EQ(w.lblStat->text(), QStringLiteral("Mail queue cleared."));
    EXPECT_EQ(w.queue.QueueCount, 0);

    // The log line asks to delete the log.
    w.queue.QueueLog = QStringLiteral("old\r\n");
    w.lstMail->setCurrentRow(0);
    scriptedDialogs().expectMsgBox(QStringLiteral("Delete log?"), vbOK);
    w.cmdDelete_Click();
    EXPECT_TRUE(w.queue.QueueLog.isEmpty());
}

TEST_F(QueueWindowTest, TheSendTimerStartsNoPassDuringARetrievalAndIsArmedFromOutside)
{
    frmQueue &w = QueueWindow::get();
    writeQueuedMessage(queueDir, 0);
    w.RefreshQueue();
    // No profile: a pass that started would say so in a box.
    w.chkSend->setChecked(true);
    EXPECT_TRUE(w.tmrSend.isActive());
    shared().RetrievalRunning = true;
    w.tmrSend_Timer();
    // During a mail retrieval the tick stops the timer and marks no row as sending.
    EXPECT_FALSE(w.tmrSend.isActive());
    EXPECT_EQ(w.queue.SendingRow, -1);
    // The main window's mail check arms it through the linked windows.
    windowLinks().loaded(WindowKind::Queue)->armSendTimer();
    EXPECT_TRUE(w.tmrSend.isActive());
    shared().RetrievalRunning = false;
    // Once retrieval ends, the tick starts a pass, and the missing profile is reported in this
    // box.
    scriptedDialogs().expectMsgBox(QStringLiteral("You must configure an active SMTP server"), vbOK);
    w.tmrSend_Timer();
}

TEST_F(QueueWindowTest, ClosingTheWindowWhileAMessageGoesOutLeavesItQueued)
{
    // Closing is tried both by deleting the window outright and by a normal unload.
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "window destroyed" : "window unloaded");
        ScriptedSmtpServer server;
        // The server goes silent after the message data, so SendQueue is still waiting when the
        // window closes.
        server.fault = ScriptedSmtpServer::Fault::SilentAfterData;
        SharedState &s = shared();
        s.SMTPServers[0][0] = QStringLiteral("sam@example.org");
        s.SMTPServers[0][2] = server.address();
        writeQueuedMessage(queueDir, 0);
        frmQueue &w = QueueWindow::get();
        // QPointer becomes null when the window is deleted, so the deferred lambda never deletes
        // it twice.
        QPointer<frmQueue> watch(&w);
        server.onDataEnd = [&] {
            // Posted with a zero timeout, the close runs from the event loop SendQueue spins while
            // it waits, not inside the server's callback.
            QTimer::singleShot(0, [&] {
                if (destroy)
                    delete watch.data();
                else
                    QueueWindow::unload();
            });
        };
        w.SendQueue(); // w is gone or unloaded now
        // Flushes objects scheduled with deleteLater, so peek and the shared flags reflect the
        // window being fully gone.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(QueueWindow::peek());
        EXPECT_FALSE(s.QueueWindowOpen);
        EXPECT_FALSE(s.QueueSending);
        EXPECT_TRUE(queueDir.exists(QStringLiteral("Mail0.bk0")) && queueDir.exists(QStringLiteral("Mail0.bk1")));
        // The server accepted nothing, so both files of the message stay queued for a later pass.
        EXPECT_EQ(server.accepted, 0);
    }
}

TEST_F(QueueWindowTest, QueueingFromABookWindowCopiesTheMailAndTellsTheQueueWindow)
{
    SharedState &s = shared();
    // With the setting empty, the first queueing creates a Queue folder under the program folder
    // and stores its path in the setting.
    s.Settings[SetQueueFolder].clear(); // the first queueing makes <program>/Queue
    frmMBook &w = openRunnable(0);
    w.chkQue->setChecked(true);
    // Ticking Que switches the send captions and the book menu to queue mode.
    EXPECT_EQ(w.cmdSend->text(), QStringLiteral("&Que"));
    EXPECT_EQ(w.cmdAndSend->text(), QStringLiteral("&& Q&ue"));
    EXPECT_EQ(w.chkQue->text(), QStringLiteral("Que"));
    EXPECT_EQ(w.cmdView->text(), QStringLiteral("Ma&il"));
    EXPECT_TRUE(w.mnuBookOpt[1]->isChecked());
    // Writes a mail header file. One part gives a single .bk1 body. More parts give numbered files
    // .1 up to .parts instead, with no .bk1.
    auto writeMail = [&](int parts) {
        d.write(QStringLiteral("Books/Blank.bk0"), "MRV_MAILHEADER\r\n2\r\n3\r\n4\r\nCreated today\r\n---Book\r\n"
                                                   "Blank.bk\r\n---Headers\r\nTo: bob@example.org\r\n");
        if (parts == 1)
            d.write(QStringLiteral("Books/Blank.bk1"), "body\r\n");
        for (int k = 1; parts > 1 && k <= parts; ++k)
            d.write(QStringLiteral("Books/Blank.%1").arg(k), "part\r\n");
    };
    writeMail(1);
    w.cmdSend_Click();
    const QString queue = d.file(QStringLiteral("Queue"));
    EXPECT_EQ(s.Settings[SetQueueFolder], queue);
    EXPECT_TRUE(s.UserDataChanged);
    EXPECT_EQ(QDir(queue).entryList(QDir::Files), QStringList({"Mail0.bk0", "Mail0.bk1"}));
    // Delete Mail Files is not ticked yet, so the originals stay.
    EXPECT_TRUE(d.exists(QStringLiteral("Books/Blank.bk0"))); // kept without "Delete Mail Files"
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Mail message files queued for ") + s.BookPaths[0]);

    // The open queue window reloads while it shows a message's headers.
    frmQueue &q = QueueWindow::get();
    q.lstMail->setCurrentRow(0);
    const QString headers = shown(q);
    w.chkDelMail->setChecked(true);
    w.cmdSend_Click();
    // The open queue window was told of the new message: two messages plus the Log row.
    EXPECT_EQ(lines(q).size(), 3);
    EXPECT_EQ(shown(q), headers);
    EXPECT_FALSE(d.exists(QStringLiteral("Books/Blank.bk0")));
    EXPECT_TRUE(w.barStat->currentMessage().endsWith(QStringLiteral("   (Original mail files deleted)")));
    // Mail0 is still taken, so this message becomes Mail1.
    EXPECT_TRUE(QFile::exists(queue + QStringLiteral("/Mail1.bk1")));

    // Mail0 is reused once it went; parts .1 to .12 are copied once each.
    for (const QString &f : {QStringLiteral("Mail0.bk0"), QStringLiteral("Mail0.bk1")})
        QFile::remove(queue + u'/' + f);
    q.queue.row(0).file.clear();
    q.queue.row(0).state = QueueState::Sent;
    writeMail(12);
    // The .1.bak file does not match a part name, so it must be neither copied nor deleted.
    d.write(QStringLiteral("Books/Blank.1.bak"), "the user's own file");
    w.cmdSend_Click();
    // Expected listing: Mail0's header and its twelve parts, plus Mail1's two files.
    QStringList expected = {"Mail0.bk0", "Mail1.bk0", "Mail1.bk1"};
    for (int k = 1; k <= 12; ++k)
        expected << QStringLiteral("Mail0.%1").arg(k);
    expected.sort();
    QStringList got = QDir(queue).entryList(QDir::Files);
    got.sort();
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(d.exists(QStringLiteral("Books/Blank.1.bak")));
    EXPECT_EQ(lines(q).size(), 4);

    // No mail files: said, nothing queued.
    scriptedDialogs().expectMsgBox(QStringLiteral("Mail message files for "), vbOK);
    w.cmdSend_Click();
    EXPECT_EQ(QDir(queue).entryList(QDir::Files).size(), expected.size());
}

TEST_F(QueueWindowTest, TickingSendQueuedSendsTheQueueAndAbortStopsTheNextPass)
{
    ScriptedSmtpServer server;
    SharedState &s = shared();
    s.SMTPServers[0][0] = QStringLiteral("sam@example.org");
    s.SMTPServers[0][2] = server.address();
    writeQueuedMessage(queueDir, 0);
    // The extra argument 2 shapes the second message; the server counts three acceptances over the
    // two messages.
    writeQueuedMessage(queueDir, 1, 2);
    frmQueue &w = QueueWindow::get();
    w.chkSend->setChecked(true);
    ASSERT_TRUE(waitFor([&] { return w.lblStat->text() == QStringLiteral(" 2 messages sent."); }));
    EXPECT_EQ(server.accepted, 3);
    EXPECT_TRUE(lines(w)[0].startsWith(QStringLiteral("---Sent---     Letter0")));
    EXPECT_TRUE(lines(w)[1].startsWith(QStringLiteral("---Sent---     Letter1")));
    // After the pass the Log row is selected, showing each message's result.
    EXPECT_EQ(w.lstMail->currentRow(), 2); // the log is shown
    EXPECT_TRUE(shown(w).contains(QStringLiteral("Sending... Sent successfully.")));
    EXPECT_TRUE(w.cmdClear->isEnabled());
    EXPECT_FALSE(w.cmdAbort->isEnabled());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Mail Queue"));
    EXPECT_TRUE(QDir(queueDir.path()).entryList(QDir::Files).isEmpty());

    // Abort while the next message goes out: it stays queued, the box is
    // unticked, and no message box comes.
    server.fault = ScriptedSmtpServer::Fault::SilentAfterData;
    // The abort is clicked from the event loop while the send waits on the silent server.
    server.onDataEnd = [&] { QTimer::singleShot(0, [&] { w.cmdAbort->click(); }); };
    writeQueuedMessage(queueDir, 2);
    // The reload finds Mail2, and the send box is still ticked, so a new pass sends it.
    w.setChannelText(w.channelText() + PartMarker);
    ASSERT_TRUE(waitFor([&] { return w.queue.SendingRow == -1 && !w.chkSend->isChecked(); }));
    EXPECT_EQ(w.queue.row(2).state, QueueState::Queued);
    EXPECT_EQ(w.queue.row(2).remark, QStringLiteral("Send aborted by user"));
    EXPECT_EQ(w.lblStat->text(), QStringLiteral("Send aborted by user"));
    EXPECT_TRUE(queueDir.exists(QStringLiteral("Mail2.bk0")));
    EXPECT_FALSE(s.QueueSending);
}
