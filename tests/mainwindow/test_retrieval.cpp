// Mail retrieval: passes against a private dovecot and a scripted server,
// the filters and size limit with their log lines, faults that must never
// lose a message, abort, a pass killed mid-message, write errors, the
// minute tick, and the message file's naming and "From " line escaping.
#include "clock.h"
#include "dovecot_server.h"
#include "folder_load.h"
#include "mail_retrieval.h"
#include "new_message_name.h"
#include "mailbox_addresses.h"
#include "message_file.h"
#include "scripted_dialogs.h"
#include "scripted_pop_server.h"
#include "shared_state.h"
#include "spawn_child.h"
#include "temp_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <sys/resource.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// The window as a test sees it: everything the retrieval asked for.
struct RecordingView final : RetrievalView {
    QString status;
    QStringList statuses;
    bool progressVisible = false;
    qint64 max = 100;
    qint64 value = 0;
    bool busy = false;
    bool newMail = false;
    int checkTimerStarts = 0;
    int minuteTimerOffs = 0;
    int decryptStarts = 0;
    QStringList viewerAnnouncements;
    int statsChecks = 0;
    std::function<void(const QString &)> onStatus;
    std::function<void(qint64)> onProgress;

    QString statusText() const override { return status; }
    void setStatusText(const QString &text) override
    {
        status = text;
        statuses.append(text);
        if (onStatus)
            onStatus(text);
    }
    void repaintStatus() override {}
    void setProgressVisible(bool visible) override { progressVisible = visible; }
    void setProgressMax(qint64 m) override { max = m; }
    qint64 progressMax() const override { return max; }
    void setProgressValue(qint64 v) override
    {
        value = v;
        if (onProgress)
            onProgress(v);
    }
    void setBusyPointer(bool b) override { busy = b; }
    void setNewMailIcon(bool n) override { newMail = n; }
    void startCheckTimer() override { ++checkTimerStarts; }
    void setMinuteTimer(bool enabled) override { minuteTimerOffs += enabled ? 0 : 1; }
    void startDecryptTimer() override { ++decryptStarts; }
    void announceToViewer(const QString &folder) override { viewerAnnouncements.append(folder); }
    void autoStatsCheck() override { ++statsChecks; }
    void startQueueSend() override {}
};

const QString D = QStringLiteral("12-Dec-26 09:05 AM");

QByteArray sized(const QByteArray &head, int size, char fill = 'q')
{
    QByteArray m = head;
    while (m.size() < size - 2)
        m += QByteArray(qMin(60, size - 2 - static_cast<int>(m.size())), fill) + "\r\n";
    return m.left(size - 2) + "\r\n";
}

class RetrievalTest : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        setFixedNow(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
        SharedState &s = shared();
        s.ProgramDir = folder.path();
        inbox = folder.path() + QStringLiteral("/Inbox");
        s.RetText[1] = inbox + u'/';
    }
    void TearDown() override
    {
        setFixedNow(QDateTime());
        DialogTest::TearDown();
    }

    static void account(int a, const QString &server, bool remove, const QString &user = QStringLiteral("u"),
                        const QString &password = QStringLiteral("p"))
    {
        shared().POPAccounts[a] = {server, user, password, QStringLiteral(" 1"), QStringLiteral(" 1"),
                                   QStringLiteral(" 10"), remove ? QStringLiteral(" 1") : QStringLiteral(" 0")};
        shared().POPMinutes[a] = -1;
    }

    // The message files of the Inbox: each one's "From " line checked and
    // cut off; the rest sorted.
    QList<QByteArray> inboxMessages()
    {
        QList<QByteArray> all;
        const QDir d(inbox);
        for (const QString &name : d.entryList({QStringLiteral("*.ML0")}, QDir::Files)) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{8}\\.ML0$")).match(name).hasMatch()) << name.toStdString();
            QFile f(d.filePath(name));
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray bytes = f.readAll();
            const qsizetype eol = bytes.indexOf("\r\n");
            EXPECT_EQ(bytes.left(eol), "From " + RetrievalFromAddress.toUtf8() + " Sat Dec 12 09:05:07 2026");
            all.append(bytes.mid(eol + 2));
        }
        EXPECT_EQ(QDir(inbox).entryList(QDir::Files).size(), all.size()) << "stray files in the Inbox";
        std::sort(all.begin(), all.end());
        return all;
    }

    // The message lines of the log between "Total Messages" and the end.
    static QStringList messageLines(const QString &log)
    {
        QStringList out;
        for (const QString &line : log.split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral("     ")) && !line.startsWith(QStringLiteral("     Total")))
                out.append(line);
        return out;
    }

    TempFolder folder;
    QString inbox;
    PopClient client;
    RecordingView view;
    MailRetrieval retrieval{client, view};
};

// The whole path against dovecot: bytes, "From " line, escaping, deletion,
// two accounts in one pass, the exact log and the counters.
TEST_F(RetrievalTest, PassFetchesTwoAccountsByteExact)
{
    DovecotServer dovecot;
    const QByteArray first = "From: a@example.org\r\nSubject: one\r\n\r\nHello\r\nFrom the start\r\n>From quoted\r\n"
                             "ctrl-Z here:\x1a.\r\n.a dot line\r\n";
    const QByteArray second = sized("Subject: two\r\n\r\n", 3000);
    dovecot.addMessage(first);
    dovecot.addMessage(second);
    ASSERT_TRUE(dovecot.start()) << dovecot.lastError().toStdString();
    dovecot.trustTestCa();

    ScriptedPopServer scripted;
    QByteArray third = "Subject: three\r\n\r\nnul:";
    third += '\0';
    third += "|\r\n";
    scripted.messages = {third};

    SharedState &s = shared();
    account(0, dovecot.plainServer(), true, dovecot.user, dovecot.password);
    account(1, scripted.address(), false);
    s.POPAccounts[1][5] = QStringLiteral(" 2"); // stored back as "30" after the pass
    s.ViewerLoaded = true;
    s.RetCheck[8] = 1;

    retrieval.CheckMail();

    const QList<QByteArray> expected = {
        "Hello\r\n>From the start\r\n>>From quoted\r\nctrl-Z here: .\r\n.a dot line\r\n",
        second,
        "Subject: three\r\n\r\nnul: |\r\n",
    };
    QList<QByteArray> got = inboxMessages();
    ASSERT_EQ(got.size(), 3) << s.RetrievalLog.toStdString() << dovecot.log().toStdString();
    QList<QByteArray> want = {"From: a@example.org\r\nSubject: one\r\n\r\n" + expected[0], expected[1], expected[2]};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);

    EXPECT_EQ(dovecot.messageCount(), 0);
    EXPECT_EQ(scripted.messages.size(), 1); // its account does not delete

    const QString server0 = dovecot.plainServer();
    const QString server1 = scripted.address();
    const QString log = QStringLiteral("\r\n") + D + QStringLiteral(" - Connecting to ") + server0 +
                        QStringLiteral("\r\n     Total Messages:  2\r\n"
                                       "     Receiving Message 1 of 2  (0k) - Saved & Deleted From Server\r\n"
                                       "     Receiving Message 2 of 2  (2k) - Saved & Deleted From Server\r\n") +
                        D + QStringLiteral(" - Disconnecting from ") + server0 + QStringLiteral("\r\n") + D +
                        QStringLiteral(" - Saved 2 of 2 messages.\r\n") + QStringLiteral("\r\n") + D +
                        QStringLiteral(" - Connecting to ") + server1 +
                        QStringLiteral("\r\n     Login not encrypted: the server offers no STLS and the port is "
                                       "not the TLS port\r\n"
                                       "     Total Messages:  1\r\n"
                                       "     Receiving Message 1 of 1  (0k) - Saved\r\n") +
                        D + QStringLiteral(" - Disconnecting from ") + server1 + QStringLiteral("\r\n") + D +
                        QStringLiteral(" - Saved 1 of 1 messages.\r\n");
    EXPECT_EQ(s.RetrievalLog, log);

    EXPECT_EQ(view.status, QStringLiteral("Saved 1 of 1 messages.   New: 3"));
    EXPECT_TRUE(view.statuses.contains(QStringLiteral("Retrieving 2 of 2  (2k)")));
    EXPECT_TRUE(view.newMail);
    EXPECT_FALSE(view.busy);
    EXPECT_FALSE(view.progressVisible);
    EXPECT_EQ(view.statsChecks, 1);
    EXPECT_EQ(view.decryptStarts, 1);
    EXPECT_EQ(s.DecryptSource, 1);
    EXPECT_EQ(s.DecryptTarget, 3);
    EXPECT_EQ(s.NewMailCount, 3);
    EXPECT_EQ(s.DecryptCount, 3);
    EXPECT_TRUE(s.RetrievalFile.isEmpty());
    EXPECT_EQ(view.viewerAnnouncements, QStringList(3, inbox));
    EXPECT_EQ(s.POPMinutes, (std::array<int, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(s.POPAccounts[1][5], QStringLiteral("30"));
    EXPECT_EQ(s.POPAccounts[0][5], QStringLiteral(" 10"));
    EXPECT_FALSE(s.RetrievalRunning);
}

// Each retrieval mode and the size limit against dovecot, with the exact
// message lines of the log; nothing is deleted, so each case sees all five.
TEST_F(RetrievalTest, FiltersAndSizeLimit)
{
    DovecotServer dovecot;
    QByteArray lateBody = "Subject: late pgp\r\n\r\n";
    for (int i = 0; i < 11; ++i)
        lateBody += "line\r\n";
    lateBody += "-----BEGIN PGP MESSAGE-----\r\nabc\r\n-----END PGP MESSAGE-----\r\n";
    const QList<QByteArray> messages = {
        "Subject: Hello there\r\n\r\nnothing special\r\n",
        "Subject: pgp\r\n\r\n-----BEGIN PGP MESSAGE-----\r\nabc\r\n-----END PGP MESSAGE-----\r\n",
        lateBody,
        sized("Subject: big\r\n\r\nA NEEDLE here\r\n", 3000),
        sized("Subject: exact\r\n\r\n", 2048),
    };
    for (const QByteArray &m : messages)
        dovecot.addMessage(m);
    ASSERT_TRUE(dovecot.start()) << dovecot.lastError().toStdString();
    dovecot.trustTestCa();

    const QString scan = QStringLiteral("     Scanning Message %1 of 5  (%2k)");
    const QString recv = QStringLiteral("     Receiving Message %1 of 5  (%2k) - Saved");
    const QString skip = QStringLiteral(" - Not Retrieved");
    const int k[] = {0, 0, 0, 2, 2};
    auto scanned = [&](int m) { return scan.arg(m).arg(k[m - 1]); };
    auto saved = [&](int m) { return recv.arg(m).arg(k[m - 1]); };

    struct Case {
        const char *name;
        int mode;
        QString texts;
        QString limit;
        QStringList lines;
        QList<int> kept;
    };
    const Case cases[] = {
        {"all, limit 2K", 0, {}, QStringLiteral("2"),
         {saved(1), saved(2), saved(3), QStringLiteral("     Scanning Message 4 of 5 - OverSize (2K) - Not Retrieved"),
          saved(5)},
         {1, 2, 3, 5}},
        {"pgp only", 1, {}, {},
         {scanned(1) + skip, scanned(2) + saved(2), scanned(3) + skip, scanned(4) + skip, scanned(5) + skip},
         {2}},
        {"containing", 2, QStringLiteral("needle\r\nhello\r\nexact"), {},
         {scanned(1) + saved(1), scanned(2) + skip, scanned(3) + skip, scanned(4) + saved(4), scanned(5) + skip},
         {1, 4}},
        {"containing, empty list", 2, {}, {},
         {scanned(1) + skip, scanned(2) + skip, scanned(3) + skip, scanned(4) + skip, scanned(5) + skip},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SharedState &s = shared();
        s.RetrievalLog.clear();
        QDir(inbox).removeRecursively();
        s.RetCheck[0] = static_cast<quint8>(c.mode);
        s.RetText[0] = c.texts;
        s.RetText[7] = c.limit;
        account(0, dovecot.plainServer(), false, dovecot.user, dovecot.password);
        retrieval.CheckMail();
        EXPECT_EQ(messageLines(s.RetrievalLog), c.lines) << s.RetrievalLog.toStdString();
        QList<QByteArray> want;
        for (int m : c.kept)
            want.append(messages[m - 1]);
        std::sort(want.begin(), want.end());
        EXPECT_EQ(inboxMessages(), want);
        EXPECT_EQ(dovecot.messageCount(), 5);
    }
}

// A check request while a pass runs makes it go over the accounts again;
// an active account that is not due, or inactive, is left alone.
TEST_F(RetrievalTest, RequestDuringAPassRunsAnotherRound)
{
    ScriptedPopServer server;
    server.messages = {"Subject: x\r\n\r\nbody\r\n"};
    account(0, server.address(), false);
    account(2, server.address(), false);
    shared().POPAccounts[2][3] = QStringLiteral(" 0"); // inactive
    bool asked = false;
    view.onStatus = [&](const QString &text) {
        if (!asked && text.startsWith(QStringLiteral("Connecting"))) {
            asked = true;
            retrieval.checkRequest();
        }
    };
    retrieval.CheckMail();
    EXPECT_EQ(shared().RetrievalLog.count(QStringLiteral(" - Connecting to ")), 2);
    EXPECT_EQ(server.connections, 2);
    EXPECT_EQ(view.checkTimerStarts, 0); // a pass was running
    EXPECT_EQ(inboxMessages().size(), 2);
    EXPECT_EQ(shared().POPMinutes, (std::array<int, 5>{0, 0, 0, 0, 0}));
}

// A pass lists the Inbox once, however many accounts and messages it saves;
// the names still miss every base name that was there, and the next pass
// lists afresh.
TEST_F(RetrievalTest, APassListsTheInboxOnce)
{
    ScriptedPopServer first, second;
    first.messages = {"Subject: 1\r\n\r\na\r\n", "Subject: 2\r\n\r\nb\r\n", "Subject: 3\r\n\r\nc\r\n"};
    second.messages = {"Subject: 4\r\n\r\nd\r\n", "Subject: 5\r\n\r\ne\r\n"};
    account(0, first.address(), false);
    account(3, second.address(), false);
    ASSERT_TRUE(QDir().mkpath(inbox));
    QFile notes(inbox + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();

    const int before = NewMessageNames::listings();
    retrieval.CheckMail();
    EXPECT_EQ(NewMessageNames::listings() - before, 1);
    EXPECT_EQ(QDir(inbox).entryList({QStringLiteral("*.ML0")}, QDir::Files).size(), 5);

    account(0, first.address(), false);
    retrieval.CheckMail();
    EXPECT_EQ(NewMessageNames::listings() - before, 2);
    QSet<QString> bases;
    for (const QString &name : QDir(inbox).entryList(QDir::Files))
        bases.insert(name.section(u'.', 0, 0).toUpper());
    EXPECT_EQ(bases.size(), 9); // eight messages and the notes, no two alike
}

// Faults of the server or the connection: the error is logged and shown,
// the pass stops, and every message is either whole in the Inbox or still
// on the server.
TEST_F(RetrievalTest, FaultsNeverLoseAMessage)
{
    using Fault = ScriptedPopServer::Fault;
    PopClient::setSecondLengthMs(20);
    struct Case {
        const char *name;
        Fault fault;
        int mode;
        bool refused;
        int savedBefore; // messages saved before the fault
        const char *error;
        int connects; // a transient failure is tried twice, others once
        bool errorExit = true; // false: a lost transfer ends the session like an abort
        // The most the client may hold of an answer at any read: what it
        // reads ahead of the retrieval, and one line of mail.
        qsizetype held = 4 * PopClient::ReadAhead;
        // What "LIST 2" says after the number in place of the true size
        // (empty: no size).
        std::optional<QByteArray> listing = {};
        // The most written to a message file at any read: a message,
        // message 2 at most to the bound of its listed size, and its "From "
        // line.
        qint64 written = PopClient::mailAnswerLimit(5000) + 1024;
    };
    // The bound of an unlisted message, lowered to keep the table fast where
    // only RETR is asked for; TOP keeps the true bound, which its header
    // bound comes well within.
    const qint64 unlisted = 128 << 10;
    const Case cases[] = {
        {"connection refused", Fault::None, 0, true, 0, "Cannot connect", 0},
        {"busy server", Fault::BusyGreeting, 0, false, 0, "not ready", 2},
        {"login refused", Fault::RefuseLogin, 0, false, 0, "Authentication failed", 1},
        {"cut during LIST", Fault::CutOnList, 0, false, 1, "connection to the server was lost", 1},
        {"cut during TOP", Fault::CutOnTop, 2, false, 1, "connection to the server was lost", 1},
        {"cut in a message", Fault::CutInMessage, 0, false, 1, "Connection lost: The connection to the server was lost", 1,
         false},
        // Silence and the message's own limit (64 "seconds" here) end it
        // close together: either may come first on a busy machine.
        {"silent in a message", Fault::SilentInMessage, 0, false, 1, "The server did not", 1},
        {"silent on LIST", Fault::SilentOnList, 0, false, 1, "did not answer", 1},
        {"endless line in a message", Fault::EndlessLineInMessage, 0, false, 1, "longer than", 1, true,
         PopClient::AnswerLineLimit + 4 * PopClient::ReadAhead},
        {"endless message", Fault::EndlessMessage, 0, false, 1, "more than 1058576 bytes of message 2", 1},
        {"dripping message", Fault::DripMessage, 0, false, 1, "did not send message 2", 1},
        {"endless TOP", Fault::EndlessTop, 2, false, 1, "more than the 10 lines asked for of message 2", 1},
        {"dripping TOP", Fault::DripTop, 2, false, 1, "did not send message 2", 1},
        {"endless message, size not listed", Fault::EndlessMessage, 0, false, 1,
         "more than 131072 bytes of message 2, whose size it did not list", 1, true, 4 * PopClient::ReadAhead, "",
         unlisted + 1024},
        {"TOP of an unlisted message, header without end", Fault::EndlessHeaderInTop, 2, false, 1,
         "header of more than 1048576 bytes for message 2", 1, true, 4 * PopClient::ReadAhead, ""},
        {"TOP of a message listed as 2000000000 bytes, header without end", Fault::EndlessHeaderInTop, 2, false, 1,
         "header of more than 1048576 bytes for message 2", 1, true, 4 * PopClient::ReadAhead, "2000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PopClient::setUnlistedMailLimit(c.mode == 0 ? unlisted : 0);
        resetSharedState();
        shared().RetText[1] = inbox;
        shared().RetCheck[0] = static_cast<quint8>(c.mode);
        shared().RetText[0] = QStringLiteral("Subject\r\n");
        QDir(inbox).removeRecursively();
        ScriptedPopServer server;
        const QList<QByteArray> originals = {sized("Subject: 1\r\n\r\n", 3000, 'a'), sized("Subject: 2\r\n\r\n", 5000, 'b'),
                                             sized("Subject: 3\r\n\r\n", 700, 'c')};
        server.messages = originals;
        server.fault = c.fault;
        server.faultMessage = 2;
        server.faultListing = c.listing;
        const QString address = c.refused ? QStringLiteral("127.0.0.1:%1").arg(freeLocalPort()) : server.address();
        account(0, address, true);
        account(1, address, true); // skipped: the pass stops after an error

        qsizetype mostHeld = 0;
        qint64 mostWritten = 0;
        const QMetaObject::Connection watch = QObject::connect(&client, &PopClient::progressed, &client, [&] {
            mostHeld = qMax(mostHeld, client.bufferedBytes());
            if (!shared().RetrievalFile.isEmpty())
                mostWritten = qMax(mostWritten, QFileInfo(shared().RetrievalFile).size());
        });
        qsizetype filesAtTheBox = -1;
        scriptedDialogs().onShown = [&](const ShownBox &) { filesAtTheBox = QDir(inbox).entryList(QDir::Files).size(); };
        if (c.errorExit)
            scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred retrieving mail from ") + address, vbOK);
        retrieval.CheckMail();
        // No part of the message at fault is left while the box waits.
        EXPECT_EQ(filesAtTheBox, c.errorExit ? c.savedBefore : -1);
        scriptedDialogs().verifyAndReset();
        QObject::disconnect(watch);
        EXPECT_LE(mostHeld, c.held);
        EXPECT_LE(mostWritten, c.written);
        EXPECT_FALSE(server.commands.contains("DELE 2")); // the message at fault stays on the server

        const QString log = shared().RetrievalLog;
        EXPECT_EQ(log.contains(QStringLiteral("     ERROR: ")), c.errorExit) << log.toStdString();
        EXPECT_TRUE(log.contains(QLatin1String(c.error), Qt::CaseInsensitive)) << log.toStdString();
        EXPECT_TRUE(log.contains(D + (c.errorExit ? QStringLiteral(" - Disconnected from ")
                                                  : QStringLiteral(" - Disconnecting from ")) +
                                 address));
        EXPECT_FALSE(log.contains(QStringLiteral("Aborted by User")));
        EXPECT_EQ(log.count(QStringLiteral(" - Connecting to ")), 1);
        EXPECT_EQ(server.connections, c.connects);
        if (c.errorExit)
            EXPECT_TRUE(view.status.startsWith(QStringLiteral("Error: "))) << view.status.toStdString();
        else
            EXPECT_EQ(view.status, QStringLiteral("Saved 1 of 3 messages.   New: 1"));
        EXPECT_TRUE(shared().RetrievalFile.isEmpty());
        EXPECT_EQ(shared().POPMinutes, (std::array<int, 5>{0, 0, 0, 0, 0}));
        EXPECT_EQ(shared().NewMailCount, c.savedBefore);

        const QList<QByteArray> inboxNow = inboxMessages();
        EXPECT_EQ(inboxNow.size(), c.savedBefore);
        QList<QByteArray> accounted = inboxNow + server.messages;
        std::sort(accounted.begin(), accounted.end());
        QList<QByteArray> all = originals;
        std::sort(all.begin(), all.end());
        // Whole in the Inbox or still on the server (a message saved whose
        // deletion did not reach the server may be in both).
        for (const QByteArray &m : all)
            EXPECT_TRUE(accounted.contains(m));
        for (const QByteArray &m : inboxNow)
            EXPECT_TRUE(all.contains(m));
    }
    PopClient::setSecondLengthMs(1000);
    PopClient::setUnlistedMailLimit(0);
}

// A server that pipelines answers behind its "+OK" to STLS is refused
// before the login: nothing is fetched, nothing deleted.
TEST_F(RetrievalTest, AnswersInjectedBehindStlsAreRefused)
{
    ScriptedPopServer server;
    server.offerStls = true;
    server.stlsAnswer = "+OK Begin TLS\r\n+OK\r\n+OK Logged in.\r\n+OK 1 30\r\n+OK 1 30\r\n";
    server.messages = {"Subject: kept\r\n\r\nbody\r\n"};
    account(0, server.address(), true);
    scriptedDialogs().expectMsgBox(QStringLiteral("sent data after accepting STLS"), vbOK);
    retrieval.CheckMail();
    EXPECT_EQ(server.commands, (QList<QByteArray>{"CAPA", "STLS"}));
    EXPECT_EQ(server.messages.size(), 1);
    EXPECT_TRUE(inboxMessages().isEmpty());
    EXPECT_TRUE(shared().RetrievalLog.contains(QStringLiteral("     ERROR: The mail server ")));
    EXPECT_FALSE(shared().RetrievalLog.contains(QStringLiteral("Login not encrypted")));
}

// Abort in the middle of message 2: no partial file, message 1 saved and
// deleted, messages 2 and 3 still on the server, no error box.
TEST_F(RetrievalTest, AbortKeepsUndeliveredMessagesOnTheServer)
{
    ScriptedPopServer server;
    const QList<QByteArray> originals = {sized("Subject: 1\r\n\r\n", 5000, 'a'), sized("Subject: 2\r\n\r\n", 50000, 'b'),
                                         sized("Subject: 3\r\n\r\n", 5000, 'c')};
    server.messages = originals;
    account(0, server.address(), true);
    MailRetrieval::setUpdateIntervalMs(0); // the window is served after every piece
    bool aborted = false;
    QString writing;
    view.onProgress = [&](qint64 value) {
        if (!aborted && value > 0 && view.status.startsWith(QStringLiteral("Retrieving 2 of 3"))) {
            aborted = true;
            writing = shared().RetrievalFile;
            EXPECT_TRUE(QFileInfo::exists(writing));
            retrieval.abort();
        }
    };
    retrieval.CheckMail();
    ASSERT_TRUE(aborted);
    EXPECT_TRUE(writing.endsWith(UnfinishedMessageEnding)) << writing.toStdString();
    EXPECT_EQ(inboxMessages(), QList<QByteArray>{originals[0]});
    EXPECT_EQ(server.messages, (QList<QByteArray>{originals[1], originals[2]}));
    EXPECT_TRUE(shared().RetrievalLog.contains(
        QStringLiteral("     Receiving Message 2 of 3  (48k) - Aborted\r\n     Retrieval Aborted by User\r\n")))
        << shared().RetrievalLog.toStdString();
    EXPECT_EQ(shared().POPMinutes, (std::array<int, 5>{0, 0, 0, 0, 0}));
    EXPECT_EQ(shared().NewMailCount, 1);
    MailRetrieval::setUpdateIntervalMs(50);
}

// A pass killed while a message arrives (in a process of its own, stopped
// at 64 KiB of the file and killed there) leaves no ".ML0" at all, only an
// unfinished file that the viewer does not list; the message stays on the
// server. The next pass removes the leftover and files the message once,
// whole, under the name it hands on for decryption, and deletes it.
TEST_F(RetrievalTest, APassKilledMidMessageLeavesNoMessageFile)
{
    DovecotServer dovecot;
    const QByteArray message = sized("Subject: big\r\n\r\n", 300000, 'k') + "the last line\r\n";
    dovecot.addMessage(message);
    ASSERT_TRUE(dovecot.start()) << dovecot.lastError().toStdString();
    ASSERT_TRUE(QDir().mkpath(inbox));

    qputenv("MORVEL_TEST_POP_PASSWORD", dovecot.password.toUtf8());
    ChildGuard pass{spawnChild(RETRIEVAL_WRITER_CHILD, {dovecot.plainServer().toUtf8(), dovecot.user.toUtf8(),
                                                        QFile::encodeName(inbox), QFile::encodeName(dovecot.caFile()),
                                                        "65536"})};
    qunsetenv("MORVEL_TEST_POP_PASSWORD");
    ASSERT_GT(pass.pid, 0);
    const int stopped = pass.wait(WUNTRACED);
    ASSERT_TRUE(stopped != -1 && WIFSTOPPED(stopped)) << "the pass ended before it stopped mid-message";
    kill(pass.pid, SIGKILL);
    pass.wait();

    const QStringList left = QDir(inbox).entryList(QDir::Files);
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{8}\\.ML0\\.PART$")).match(left[0]).hasMatch())
        << left[0].toStdString();
    QFile partial(inbox + u'/' + left[0]);
    ASSERT_TRUE(partial.open(QIODevice::ReadOnly));
    const QByteArray cut = partial.readAll();
    partial.close();
    EXPECT_GT(cut.size(), 0);
    EXPECT_LE(cut.size(), 65536);
    EXPECT_FALSE(cut.endsWith("the last line\r\n"));
    EXPECT_TRUE(QDir(inbox).entryList({QStringLiteral("*.ML0")}, QDir::Files).isEmpty());
    EXPECT_EQ(dovecot.messageCount(), 1);

    // The viewer, as after a restart, lists nothing.
    FolderLoadContext listing;
    listing.currentFolder = listing.inboxFolder = listing.retrievalInbox = inbox;
    FolderStore viewer;
    viewer.LoadFolder(1, listing);
    EXPECT_EQ(viewer.MessageCount(), 0);

    dovecot.trustTestCa();
    account(0, dovecot.plainServer(), true, dovecot.user, dovecot.password);
    retrieval.CheckMail();
    EXPECT_EQ(inboxMessages(), QList<QByteArray>{message}) << shared().RetrievalLog.toStdString();
    EXPECT_EQ(dovecot.messageCount(), 0);
    const SharedState &s = shared();
    ASSERT_EQ(s.DecryptCount, 1);
    EXPECT_EQ(QFileInfo(s.DecryptInput[0]).path(), inbox);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{8}\\.ML0$"))
                    .match(QFileInfo(s.DecryptInput[0]).fileName())
                    .hasMatch())
        << s.DecryptInput[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(s.DecryptInput[0]));
    viewer.LoadFolder(1, listing);
    EXPECT_EQ(viewer.MessageCount(), 1);
}

// A message file that cannot be written completely is never followed by a
// deletion on the server, and the failure is reported.
TEST_F(RetrievalTest, WriteErrorNeverDeletes)
{
    ScriptedPopServer server;
    server.messages = {sized("Subject: 1\r\n\r\n", 20000, 'a')};
    account(0, server.address(), true);

    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    scriptedDialogs().expectMsgBox(QStringLiteral("Cannot write the message file"), vbOK);
    retrieval.CheckMail();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(server.commands.contains("DELE 1"));
    EXPECT_EQ(server.messages.size(), 1);
    EXPECT_TRUE(inboxMessages().isEmpty());
    EXPECT_TRUE(shared().RetrievalLog.contains(QStringLiteral("     ERROR: Cannot write the message file")));
    EXPECT_EQ(shared().NewMailCount, 0);
}

TEST_F(RetrievalTest, MinuteTickMarksDueAccounts)
{
    SharedState &s = shared();
    auto set = [&](int a, const char *active, const char *automatic, const char *interval, int minutes) {
        s.POPAccounts[a] = {QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("p"), QLatin1String(active),
                            QLatin1String(automatic), QLatin1String(interval), QStringLiteral(" 0")};
        s.POPMinutes[a] = minutes;
    };
    set(0, " 1", " 1", " 3", 2);   // reaches its interval: due
    set(1, " 1", " 1", "", 0);     // empty interval: due on every tick
    set(2, " 1", " 0", " 1", 5);   // not automatic: untouched
    set(3, " 0", " 1", " 1", 5);   // inactive: untouched
    set(4, " 1", " 1", " 10", 3);  // counts on
    retrieval.minuteTick();
    EXPECT_EQ(s.POPMinutes, (std::array<int, 5>{-1, -1, 5, 5, 4}));
    EXPECT_EQ(view.checkTimerStarts, 1);
    EXPECT_EQ(view.minuteTimerOffs, 0);
    EXPECT_EQ(view.statsChecks, 0);

    // While a pass runs, due accounts wait for the pass to see them.
    s.RetrievalRunning = true;
    retrieval.minuteTick();
    EXPECT_EQ(view.checkTimerStarts, 1);
    s.RetrievalRunning = false;

    // No automatic account: the timer stops and the statistics check runs.
    for (int a = 0; a < 5; ++a)
        s.POPAccounts[a][4] = QStringLiteral(" 0");
    retrieval.minuteTick();
    EXPECT_EQ(view.minuteTimerOffs, 1);
    EXPECT_EQ(view.statsChecks, 1);

    // A check request marks every account due.
    retrieval.checkRequest();
    EXPECT_EQ(s.POPMinutes, (std::array<int, 5>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(view.checkTimerStarts, 2);
}

// The message file has its ".ML0" name only once it is finished, and never
// takes it from a file that got that name meanwhile.
TEST(InboxMessageFileTest, NamedOnlyOnceWholeAndNeverOverAnotherFile)
{
    TempFolder folder;
    NewMessageNames names(folder.path());
    const auto messageFiles = [&] { return QDir(folder.path()).entryList({QStringLiteral("*.ML0")}, QDir::Files); };

    InboxMessageFile first;
    ASSERT_TRUE(first.create(names));
    const QString unfinished = first.path();
    ASSERT_TRUE(unfinished.endsWith(UnfinishedMessageEnding)) << unfinished.toStdString();
    ASSERT_TRUE(first.writePiece("Subject: one\r\n\r\nbody\r\n"));
    EXPECT_TRUE(messageFiles().isEmpty());
    ASSERT_TRUE(first.finish(true));
    EXPECT_EQ(first.path(), unfinished.chopped(5));
    EXPECT_FALSE(QFileInfo::exists(unfinished));
    EXPECT_EQ(folder.read(QFileInfo(first.path()).fileName()), "Subject: one\r\n\r\nbody\r\n");

    InboxMessageFile second;
    ASSERT_TRUE(second.create(names));
    const QString taken = QFileInfo(second.path()).fileName().chopped(5);
    folder.write(taken, "another writer's\r\n");
    ASSERT_TRUE(second.writePiece("Subject: two\r\n\r\n"));
    const Result named = second.finish(false);
    EXPECT_FALSE(named);
    EXPECT_TRUE(named.errorString.contains(QStringLiteral("File exists"))) << named.errorString.toStdString();
    EXPECT_EQ(folder.read(taken), "another writer's\r\n");
    second.discard();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

// Only the unfinished files of a killed pass are removed.
TEST(InboxMessageFileTest, RemovesOnlyUnfinishedMessageFiles)
{
    TempFolder folder;
    for (const char *name : {"AB12CD34.ML0.PART", "ab12cd35.ml0.part", "AB12CD34.ML0", "AB12CD36.ML1", "NOTES.PART",
                             "SHORT.ML0.PART", "AB12CD37.ML0.PART.TXT", "AB12CD38.PART"})
        folder.write(QString::fromLatin1(name), "x");
    EXPECT_EQ(removeUnfinishedMessageFiles(folder.path()), 2);
    QStringList left = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{"AB12CD34.ML0", "AB12CD36.ML1", "AB12CD37.ML0.PART.TXT", "AB12CD38.PART", "NOTES.PART",
                                 "SHORT.ML0.PART"}));
}

// Lines that begin with "From " (after any ">") get one more ">", however
// the pieces happen to be cut.
TEST(InboxMessageFileTest, FromLinesEscapedAcrossPieceBoundaries)
{
    const QByteArray in = QByteArray("From x\r\nFromage\r\n>From y\r\n>>From z\r\nFrom\r\n>F\r\nx From a\r\n") +
                          QByteArray(1, '\0') + "From b\x1a\r\nFrom ";
    const QByteArray want = ">From x\r\nFromage\r\n>>From y\r\n>>>From z\r\nFrom\r\n>F\r\nx From a\r\n From b \r\n>From ";
    for (int cut = 0; cut <= in.size(); ++cut) {
        InboxMessageFile f;
        QByteArray out = f.escape(in.left(cut));
        out += f.escape(in.mid(cut));
        out += f.flushHeld();
        ASSERT_EQ(out, want) << "cut at " << cut;
    }
}

} // namespace
