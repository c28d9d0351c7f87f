// The queue's send pass over a double of its window: a real SMTP server
// (aiosmtpd) for a whole pass, the scripted server for the restart and the
// fault matrix, a fake control for what the pass hands the control, and a
// folder for Unix mailbox output.
#include "mail_message_files.h"
#include "mail_queue.h"
#include "queue_fixture.h"
#include "queue_sender.h"
#include "scripted_dialogs.h"
#include "scripted_smtp_server.h"
#include "shared_state.h"
#include "smtp_sink_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

class HostDouble : public QueueSendHost {
public:
    QStringList statuses, captions;
    QList<int> lineUpdates;
    bool clearEnabled = true, abortEnabled = false, ticked = true, unloadedFlag = false;
    int logSelections = 0;
    std::function<void()> onDetails;

    void updateListLine(int row) override { lineUpdates << row; }
    void refreshDetails() override
    {
        if (onDetails)
            onDetails();
    }
    void selectLogLine() override { ++logSelections; }
    void setStatus(const QString &text) override { statuses << text; }
    void setCaption(const QString &text) override { captions << text; }
    void setClearEnabled(bool on) override { clearEnabled = on; }
    void setAbortEnabled(bool on) override { abortEnabled = on; }
    bool sendTicked() const override { return ticked; }
    void untickSend() override { ticked = false; }
    void letEventsRun() override { QCoreApplication::processEvents(); }
    bool unloaded() const override { return unloadedFlag; }
};

// Answers every box with OK and keeps its text, for passes whose boxes
// depend on where a fault strikes.
class AnyBox : public Dialogs {
public:
    QStringList texts;
    int msgBox(const QString &text, int, const QString &title) override
    {
        texts << title + u'|' + text;
        return vbOK;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override { return {}; }
    std::optional<QString> openFile(const FileDialogRequest &) override { return {}; }
    std::optional<QString> saveFile(const FileDialogRequest &) override { return {}; }
    std::optional<FontChoice> chooseFont(const FontChoice &) override { return {}; }
};

// A control that sends nothing: it keeps the members at each send and fails
// the send whose number is failAt.
class FakeSmtp : public SmtpControl {
public:
    QList<int> actions;
    QStringList sent; // From|SendTo|Cc|BCc|ReplyTo|Subject|OtherHeaders|AttachedFile
    bool loaded = false;
    int failAt = 0;
    bool WinsockLoaded() const override { return loaded; }
    void setWinsockLoaded(bool on) override { loaded = on; }
    QString ErrorText() const override { return QStringLiteral("refused by the fake"); }
    bool setAction(int code) override
    {
        actions << code;
        if (code == ClearHeaders)
            return SmtpControl::setAction(code);
        if (code == Send) {
            sent << QStringList{From, SendTo, Cc, BCc, ReplyTo, Subject, OtherHeaders, AttachedFile}.join(u'|');
            return sent.size() != failAt;
        }
        return true;
    }
};

class QueueSenderTest : public DialogTest {
public:
    TempFolder dir;
    MailQueue queue;
    HostDouble host;
    QueueSender *sender_ = nullptr; // the pass a fault case aborts

    void SetUp() override
    {
        resetSharedState();
        SharedState &s = shared();
        s.ActiveSMTP = 1;
        s.SMTPServers[1][0] = QStringLiteral("ann@example.invalid");
        s.SMTPServers[1][3] = QStringLiteral("Loop");
        queue.folder = dir.path();
        SmtpControl::setSecondLengthMs(100);
    }
    void TearDown() override
    {
        SmtpControl::setSecondLengthMs(0);
        DialogTest::TearDown();
    }
    void useServer(const QString &server) { shared().SMTPServers[1][2] = server; }
    void refresh()
    {
        int old = 0;
        ASSERT_TRUE(queue.refresh(old).success);
    }
    QStringList queueFiles() const { return QDir(dir.path()).entryList(QDir::Files); }
};

// "message N part K" of every body a server took.
QStringList bodiesIn(const QByteArray &data)
{
    static const QRegularExpression re(QStringLiteral("message (\\d+) part (\\d+)"));
    QStringList found;
    auto it = re.globalMatch(QString::fromLatin1(data));
    while (it.hasNext()) {
        const auto m = it.next();
        found << QStringLiteral("m%1p%2").arg(m.captured(1), m.captured(2));
    }
    return found;
}

} // namespace

TEST_F(QueueSenderTest, APassDeliversEveryListedMessageOnceWithItsLogAndCounts)
{
    SmtpSinkServer server;
    ASSERT_TRUE(server.start(SmtpSinkServer::Mode::Plain)) << server.error().toStdString();
    useServer(server.address());
    writeQueuedMessage(dir, 0);
    writeQueuedMessage(dir, 1, 2);
    writeQueuedMessage(dir, 2);
    dir.write(QStringLiteral("Letter.1.bak"), "the user's own file");
    refresh();
    ASSERT_EQ(queue.QueueCount, 3);
    SmtpControl smtp;
    QueueSender sender(queue, smtp, host);
    sender.SendQueue();

    ASSERT_TRUE(server.waitForMessages(4));
    QStringList bodies;
    for (const auto &m : server.messages()) {
        bodies += bodiesIn(m.data);
        EXPECT_TRUE(m.envelope.contains("RCPT carol@example.invalid")) << m.envelope.toStdString();
    }
    bodies.sort();
    EXPECT_EQ(bodies, QStringList({"m0p1", "m1p1", "m1p2", "m2p1"}));
    EXPECT_EQ(queueFiles(), QStringList{"Letter.1.bak"});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(queue.row(i).state, QueueState::Sent);
        EXPECT_TRUE(queue.row(i).file.isEmpty());
        EXPECT_TRUE(queue.row(i).remark.startsWith(QStringLiteral("Sent: "))) << queue.row(i).remark.toStdString();
    }
    const QString log = queue.QueueLog;
    EXPECT_TRUE(log.startsWith(QString(27, u'=') + QStringLiteral("\r\nConnecting to ") + server.address() +
                               QStringLiteral("   (Loop)\r\n\r\n")));
    EXPECT_TRUE(log.contains(QString(38, u'-') + QStringLiteral("\r\nPreparing: \r\nQueued      Mail1\r\n"
                                                                   "Created 12-Dec-26  9:01:00 PM\r\n/books/Letter1.bk\r\n\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("To: bob1@example.invalid\r\nCC: carol@example.invalid\r\nSubject: Queued 1\r\n"
                                            "\r\nSending... Sent successfully.\r\n\r\n")));
    EXPECT_EQ(log.count(QStringLiteral("Sent successfully.")), 3);
    EXPECT_TRUE(host.statuses.contains(QStringLiteral("Sending message 2...")));
    EXPECT_TRUE(host.captions.contains(QStringLiteral("Mail Queue [Sending message 3]")));
    EXPECT_EQ(host.statuses.last(), QStringLiteral(" 3 messages sent."));
    EXPECT_EQ(host.captions.last(), QStringLiteral("Mail Queue"));
    EXPECT_TRUE(host.clearEnabled);
    EXPECT_FALSE(host.abortEnabled);
    EXPECT_EQ(queue.SendingRow, -1);
    EXPECT_FALSE(shared().QueueSending);
    EXPECT_TRUE(smtp.WinsockLoaded()); // left loaded after a normal end

    // A second pass finds nothing to send: no log, no box, no change.
    const QString before = queue.QueueLog;
    const int statusCount = static_cast<int>(host.statuses.size());
    sender.SendQueue();
    EXPECT_EQ(queue.QueueLog, before);
    EXPECT_EQ(host.statuses.size(), statusCount);
    EXPECT_EQ(queue.SendingRow, -1);
}

TEST_F(QueueSenderTest, MailQueuedDuringAPassGoesOutAfterTheRestartOnTheSameConnection)
{
    for (const bool ticked : {true, false}) {
        SCOPED_TRACE(ticked ? "Send Queued ticked" : "unticked");
        ScriptedSmtpServer server;
        useServer(server.address());
        queue = MailQueue();
        queue.folder = dir.path();
        host = HostDouble();
        host.ticked = ticked;
        writeQueuedMessage(dir, 0);
        writeQueuedMessage(dir, 1);
        refresh();
        // A book window queues Mail2 while the pass sends Mail0.
        bool queued = false;
        host.onDetails = [&] {
            if (!queued && queue.row(0).state == QueueState::Sending) {
                queued = true;
                writeQueuedMessage(dir, 2);
                refresh();
            }
        };
        SmtpControl smtp;
        QueueSender sender(queue, smtp, host);
        sender.SendQueue();
        EXPECT_EQ(server.accepted, ticked ? 3 : 2);
        EXPECT_EQ(server.commands.count("EHLO localhost"), 1);
        EXPECT_EQ(host.statuses.last(), ticked ? QStringLiteral(" 3 messages sent.") : QStringLiteral(" 2 messages sent."));
        EXPECT_EQ(host.statuses.contains(QStringLiteral("Sending message 3...")), ticked);
        EXPECT_EQ(dir.exists(QStringLiteral("Mail2.bk0")), !ticked);
        for (const QString &f : queueFiles())
            QFile::remove(dir.file(f));
    }
}

// A run over the rows lists the queue folder once, however many messages
// and parts it deletes. Files written after the listing still go with their
// message: a message given more parts meanwhile is listed again, and the
// restart's messages (one reusing a number this pass freed) are listed
// afresh.
TEST_F(QueueSenderTest, ARunOverTheRowsListsTheQueueFolderOnce)
{
    ScriptedSmtpServer server;
    useServer(server.address());
    writeQueuedMessage(dir, 0);
    writeQueuedMessage(dir, 1, 3);
    for (int n = 2; n < 6; ++n)
        writeQueuedMessage(dir, n);
    dir.write(QStringLiteral("Mail1.3.bak"), "the user's own file");
    refresh();
    ASSERT_EQ(queue.QueueCount, 6);
    int listedAtRow5 = -1;
    bool requeued = false;
    const int before = MailPartIndex::listings();
    host.onDetails = [&] {
        // Once Mail0 is gone, Mail4 gets two parts in place of its body
        // and a new Mail0 of three parts is queued.
        if (queue.SendingRow == 3 && !requeued) {
            requeued = true;
            QFile::remove(dir.file(QStringLiteral("Mail4.bk1")));
            writeQueuedMessage(dir, 4, 2);
            writeQueuedMessage(dir, 0, 3);
            refresh();
        }
        if (queue.SendingRow == 5 && listedAtRow5 < 0)
            listedAtRow5 = MailPartIndex::listings() - before;
    };
    SmtpControl smtp;
    QueueSender sender(queue, smtp, host);
    sender.SendQueue();

    EXPECT_EQ(server.accepted, 1 + 3 + 1 + 1 + 2 + 1 + 3);
    EXPECT_EQ(listedAtRow5, 2); // the first delete, then Mail4's new parts
    EXPECT_EQ(MailPartIndex::listings() - before, 3); // and the restart's run
    EXPECT_EQ(host.statuses.last(), QStringLiteral(" 7 messages sent."));
    EXPECT_EQ(queueFiles(), QStringList{"Mail1.3.bak"});
}

TEST_F(QueueSenderTest, WhatThePassHandsTheControlAndTheRowsItMarks)
{
    SharedState &s = shared();
    useServer(QStringLiteral("mail.example.invalid"));
    s.SMTPServers[1][1] = QStringLiteral("Ann Example");
    s.SMTPServers[1][4] = QStringLiteral("X-Profile: custom");
    writeQueuedMessage(dir, 0, 1, "Cc: lower@example.invalid\r\nReply-To: r@example.invalid\r\n");
    writeQueuedMessage(dir, 1, 3);
    QFile::remove(dir.file(QStringLiteral("Mail1.2")));
    QFile::remove(dir.file(QStringLiteral("Mail1.3")));
    dir.write(QStringLiteral("Mail2.bk0"), "MRV_MAILHEADERS\r\n");
    writeQueuedMessage(dir, 3);
    dir.write(QStringLiteral("Mail3.bk0"), dir.read(QStringLiteral("Mail3.bk0")).replace("---Book", "---MultiPart\r\n-2\r\n---Book"));
    writeQueuedMessage(dir, 4);
    refresh();
    queue.row(2).file = QStringLiteral("Mail2.bk0"); // listed before it went bad
    queue.row(2).state = QueueState::Queued;
    queue.QueueCount = std::max(queue.QueueCount, 5);
    queue.row(3).file = QStringLiteral("Mail3.bk0");
    queue.row(4).file = QStringLiteral("Mail4.bk0");
    for (int i = 2; i < 5; ++i)
        queue.row(i).state = QueueState::Queued;

    FakeSmtp smtp;
    QueueSender sender(queue, smtp, host);
    scriptedDialogs().expectMsgBox(QStringLiteral(" 1 errors occurred sending mail."), vbOK);
    sender.SendQueue();

    ASSERT_EQ(smtp.sent.size(), 2);
    EXPECT_EQ(smtp.sent[0], QStringLiteral("\"Ann Example\" <ann@example.invalid>|bob0@example.invalid|"
                                           "carol@example.invalid||r@example.invalid|Queued 0|Cc: lower@example.invalid\r\n"
                                           "X-Profile: custom|") +
                                dir.file(QStringLiteral("Mail0.bk1")))
        << smtp.sent[0].toStdString();
    // The previous message's Reply-To does not stay: Action 4 first.
    EXPECT_TRUE(smtp.sent[1].contains(QStringLiteral("|carol@example.invalid|||Queued 4|X-Profile: custom|")));
    EXPECT_EQ(smtp.actions.first(), SmtpControl::Disconnect);
    EXPECT_EQ(smtp.actions.mid(1, 3), QList<int>({SmtpControl::Connect, SmtpControl::ClearHeaders, SmtpControl::Send}));
    EXPECT_EQ(smtp.actions.last(), SmtpControl::Disconnect);
    EXPECT_EQ(queue.row(1).state, QueueState::Error);
    EXPECT_EQ(queue.QueueLog.count(QStringLiteral("Error: Mail message files missing.")), 2);
    for (int i : {2, 3}) {
        EXPECT_EQ(queue.row(i).state, QueueState::Error) << i;
        EXPECT_EQ(queue.row(i).remark, QStringLiteral("Error: Invalid mail header file")) << i;
        EXPECT_FALSE(queue.row(i).file.isEmpty());
    }
    EXPECT_TRUE(dir.exists(QStringLiteral("Mail1.bk0")) && dir.exists(QStringLiteral("Mail3.bk0")));
    EXPECT_EQ(host.statuses.last(), QStringLiteral(" 2 messages sent."));
}

TEST_F(QueueSenderTest, AProfileWithoutAddressOrServerOnlySaysSo)
{
    writeQueuedMessage(dir, 0);
    refresh();
    for (const int field : {0, 2}) {
        useServer(QStringLiteral("mail.example.invalid"));
        shared().SMTPServers[1][field].clear();
        FakeSmtp smtp;
        QueueSender sender(queue, smtp, host);
        scriptedDialogs().expectMsgBox(QStringLiteral("You must configure an active SMTP server in User Profile\r\n"
                                                      "before sending mail."),
                                       vbOK);
        sender.SendQueue();
        EXPECT_TRUE(smtp.actions.isEmpty());
        EXPECT_TRUE(queue.QueueLog.isEmpty());
        EXPECT_EQ(queue.SendingRow, -1);
        shared().SMTPServers[1][0] = QStringLiteral("ann@example.invalid");
    }
}

TEST_F(QueueSenderTest, AFolderServerWritesMailboxFilesAndDeletesOnlyWhatWasWritten)
{
    const QString box = dir.file(QStringLiteral("box"));
    TempFolder queueDir;
    queue.folder = queueDir.path();
    useServer(box);
    writeQueuedMessage(queueDir, 0, 2);
    writeQueuedMessage(queueDir, 1);
    QFile::remove(queueDir.file(QStringLiteral("Mail1.bk1")));
    refresh();
    FakeSmtp smtp;
    QueueSender sender(queue, smtp, host);
    scriptedDialogs().expectMsgBox(QStringLiteral(" 1 errors occurred sending mail."), vbOK);
    sender.SendQueue();
    EXPECT_TRUE(smtp.actions.isEmpty());
    EXPECT_EQ(QDir(box).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(queue.row(0).state, QueueState::Sent);
    EXPECT_TRUE(queue.row(0).remark.startsWith(QStringLiteral("Sent UNIX: ")));
    EXPECT_EQ(queue.row(1).state, QueueState::Error);
    EXPECT_TRUE(queueDir.exists(QStringLiteral("Mail1.bk0")));
    EXPECT_FALSE(queueDir.exists(QStringLiteral("Mail0.bk0")));
    EXPECT_TRUE(queue.QueueLog.startsWith(QString(27, u'=') + QStringLiteral("\r\nSending to UNIX path ") + box));
    EXPECT_EQ(host.statuses.last(), QStringLiteral(" 1 messages sent."));
    EXPECT_FALSE(shared().QueueSending);
}

// Five queued messages, the third in three parts, each to two recipients: a
// fault at every step, then a pass against a healthy server. Between them
// the servers take each message and each part exactly once.
TEST_F(QueueSenderTest, FaultMatrixSendsEachMessageAndPartExactlyOnce)
{
    using F = ScriptedSmtpServer::Fault;
    struct Case {
        const char *name;
        F fault;
        int at;
        bool refused = false;
        bool abort = false;
    };
    // Mails in order: m0, m1, m2 part 1..3, m3, m4; two RCPTs each.
    const Case cases[] = {
        {"connection refused", F::None, 0, true},
        {"421 greeting", F::BusyGreeting, 0},
        {"EHLO refused", F::RefuseHello, 0},
        {"STARTTLS refused", F::RefuseStartTls, 0},
        {"MAIL of m1", F::RefuseMail, 2},
        {"MAIL of m2 part 2", F::RefuseMail, 4},
        {"first RCPT of m0", F::RefuseRcpt, 1},
        {"second RCPT of m2 part 3", F::RefuseRcpt, 10},
        {"DATA of m2 part 1", F::RefuseData, 3},
        {"DATA of m4", F::RefuseData, 7},
        {"cut in the data of m2 part 2", F::CutInData, 4},
        {"cut after the 250 of m2 part 1", F::CutAfterAccept, 3},
        {"cut after the 250 of m4", F::CutAfterAccept, 7},
        {"QUIT cut", F::CutAtQuit, 1},
        {"abort in m2 part 3", F::SilentAfterData, 5, false, true},
    };
    QStringList all = {"m0p1", "m1p1", "m2p1", "m2p2", "m2p3", "m3p1", "m4p1"};
    AnyBox boxes;
    setDialogs(&boxes);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder queueDir;
        queue = MailQueue();
        queue.folder = queueDir.path();
        host = HostDouble();
        boxes.texts.clear();
        for (int n = 0; n < 5; ++n)
            writeQueuedMessage(queueDir, n, n == 2 ? 3 : 1);
        QMap<QString, QByteArray> original;
        for (const QString &f : QDir(queueDir.path()).entryList(QDir::Files))
            original[f] = queueDir.read(f);
        refresh();
        QStringList received;
        auto take = [&received](const QStringList &, const QByteArray &data) {
            received += bodiesIn(data);
            return QByteArray();
        };
        {
            ScriptedSmtpServer faulty;
            faulty.fault = c.fault;
            faulty.faultAt = c.at;
            faulty.onMessage = take;
            int ends = 0;
            if (c.abort) {
                faulty.onDataEnd = [&] {
                    if (++ends == 5)
                        QTimer::singleShot(0, [&] { sender_->abort(); });
                };
            }
            useServer(c.refused ? QStringLiteral("127.0.0.1:%1").arg(freeLocalPort()) : faulty.address());
            SmtpControl smtp;
            smtp.Timeout = 3;
            QueueSender sender(queue, smtp, host);
            sender_ = &sender;
            sender.SendQueue();
            sender_ = nullptr;
            EXPECT_EQ(queue.SendingRow, -1);
            EXPECT_TRUE(host.clearEnabled);
            EXPECT_FALSE(host.abortEnabled);
            if (c.abort) {
                EXPECT_EQ(queue.row(2).state, QueueState::Queued);
                EXPECT_EQ(queue.row(2).remark, QStringLiteral("Send aborted by user"));
                EXPECT_FALSE(host.ticked);
                EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
            }
            if (c.fault == F::CutAtQuit) {
                EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
            }
        }
        // The messages not sent wait whole in the queue.
        for (int i = 0; i < 5; ++i) {
            if (!queue.row(i).file.isEmpty()) {
                for (auto it = original.cbegin(); it != original.cend(); ++it) {
                    if (it.key().startsWith(QStringLiteral("Mail%1.").arg(i))) {
                        EXPECT_EQ(queueDir.read(it.key()), it.value()) << it.key().toStdString();
                    }
                }
            } else {
                EXPECT_FALSE(queueDir.exists(QStringLiteral("Mail%1.bk0").arg(i)));
            }
        }
        ScriptedSmtpServer healthy;
        healthy.onMessage = take;
        useServer(healthy.address());
        SmtpControl smtp;
        QueueSender sender(queue, smtp, host);
        sender.SendQueue();
        received.sort();
        EXPECT_EQ(received, all);
        const QStringList left = QDir(queueDir.path()).entryList(QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(queue.row(i).state, QueueState::Sent) << i;
    }
    setDialogs(&scriptedDialogs());
}

// Abort pressed just as the server's 250 for a message arrives: the message
// went out, so the pass records it as sent and no later pass repeats it. An
// abort before the reply (the server silent) leaves the message queued, and
// the next pass sends it once.
TEST_F(QueueSenderTest, AnAbortThatComesWithTheFinal250NeverSendsTheMessageAgain)
{
    AnyBox boxes;
    setDialogs(&boxes);
    for (const bool withTheReply : {true, false}) {
        SCOPED_TRACE(withTheReply ? "abort with the 250" : "abort before any reply");
        TempFolder queueDir;
        queue = MailQueue();
        queue.folder = queueDir.path();
        host = HostDouble();
        writeQueuedMessage(queueDir, 0);
        writeQueuedMessage(queueDir, 1);
        refresh();
        QStringList received;
        auto take = [&received](const QStringList &, const QByteArray &data) {
            received += bodiesIn(data);
            return QByteArray();
        };
        {
            ScriptedSmtpServer server;
            server.onMessage = take;
            if (!withTheReply)
                server.fault = ScriptedSmtpServer::Fault::SilentAfterData;
            useServer(server.address());
            SmtpControl smtp;
            smtp.Timeout = 30;
            QueueSender sender(queue, smtp, host);
            bool dataDone = false;
            if (withTheReply) {
                // The abort is handled in the same round of events as the reply.
                server.onDataEnd = [&] { dataDone = true; };
                QObject::connect(&smtp, &SmtpControl::progressed, &sender, [&] {
                    if (dataDone) {
                        dataDone = false;
                        sender.abort();
                    }
                });
            } else {
                server.onDataEnd = [&] { QTimer::singleShot(0, [&] { sender.abort(); }); };
            }
            sender.SendQueue();
            EXPECT_EQ(queue.SendingRow, -1);
            EXPECT_FALSE(host.ticked);
            EXPECT_EQ(queue.row(0).state, withTheReply ? QueueState::Sent : QueueState::Queued);
            EXPECT_EQ(queue.row(0).file.isEmpty(), withTheReply);
            EXPECT_FALSE(queue.row(1).file.isEmpty()) << "the pass ends with the abort";
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();
        }
        ScriptedSmtpServer healthy;
        healthy.onMessage = take;
        useServer(healthy.address());
        host.ticked = true;
        SmtpControl smtp;
        QueueSender sender(queue, smtp, host);
        sender.SendQueue();
        received.sort();
        EXPECT_EQ(received, (QStringList{"m0p1", "m1p1"}));
        EXPECT_TRUE(QDir(queueDir.path()).entryList(QDir::Files).isEmpty());
    }
    setDialogs(&scriptedDialogs());
}
