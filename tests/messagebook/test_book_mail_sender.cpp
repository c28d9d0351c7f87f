// The book window's sender over a double of its window: a real SMTP server
// (aiosmtpd) for the sends, a scripted one for the faults, and the Unix
// mailbox folder.
#include "book_mail_sender.h"
#include "mail_message_files.h"
#include "scripted_dialogs.h"
#include "scripted_smtp_server.h"
#include "send_commands.h"
#include "shared_state.h"
#include "smtp_sink_server.h"
#include "temp_folder.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Stands in for the book window. It records what the sender asks of it: every setBookBusy argument
// in order, each status text, and counters for replays, refreshes and editing.
class HostDouble : public BookSendHost {
public:
    QString mail, work;
    bool delMail = false, replay = false, ranSinceOpen = true, afterRun = false;
    QStringList statuses;
    QList<bool> busyCalls;
    QString caption;
    int replays = 0, refreshes = 0, editingEnabled = 0;

    // Slot 0 matches the BookPaths[0] and BookSending[0] entries the tests set and check.
    int bookSlot() const override { return 0; }
    QString mailPath() const override { return mail; }
    void setMailPath(const QString &p) override { mail = p; }
    QString workPath() const override { return work; }
    void setWorkPath(const QString &p) override { work = p; }
    bool deleteMailChecked() const override { return delMail; }
    bool replayChecked() const override { return replay; }
    bool runSinceOpen() const override { return ranSinceOpen; }
    bool sendAfterRun() const override { return afterRun; }
    void setSendAfterRun(bool on) override { afterRun = on; }
    // The tests read a final true in busyCalls as the window being free again.
    void setBookBusy(bool enabled) override { busyCalls << enabled; }
    void enableEditingWhileSending() override { ++editingEnabled; }
    void showStatus(const QString &text) override { statuses << text; }
    void setSendingCaption(const QString &text) override { caption = text; }
    void prepareReplayBook() override { ++replays; }
    void refreshBookLists() override { ++refreshes; }
};

// Written as the fifth line of each header file. Successful status texts quote it back in
// parentheses.
const QByteArray Created = "Created 12-Dec-26  9:30:00 PM";

class BookMailSenderTest : public DialogTest {
public:
    TempFolder dir;
    HostDouble host;
    QString base;

    void SetUp() override
    {
        // Shared state is reset so each test starts with profile 0 only. Index 0 holds the
        // address, 1 the display name, 3 the caption and 4 an extra header. The server, index 2,
        // is set per test through useServer.
        resetSharedState();
        SharedState &s = shared();
        s.ProgramDir = dir.path();
        s.BookPaths[0] = dir.file(QStringLiteral("Letter.bk"));
        s.ActiveSMTP = 0;
        s.SMTPServers[0][0] = QStringLiteral("ann@example.invalid");
        s.SMTPServers[0][1] = QStringLiteral("Ann");
        s.SMTPServers[0][3] = QStringLiteral("Loopback");
        s.SMTPServers[0][4] = QStringLiteral("X-Custom: from profile");
        // The header and body file paths are derived from this extension-less path by
        // mailHeaderPath and mailBodyPath.
        base = dir.file(QStringLiteral("Letter"));
        // SmtpControl's second is shortened to 100 ms, so a Timeout such as 5 below runs out
        // quickly. TearDown sets it back to 0 so later tests do not inherit it.
        SmtpControl::setSecondLengthMs(100);
    }
    void TearDown() override
    {
        SmtpControl::setSecondLengthMs(0);
        DialogTest::TearDown();
    }

    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        // This ASSERT returns only from this helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The files of a run with parts bodies (one: .bk1).
    void writeMail(int parts, const QByteArray &magic = "MRV_MAILHEADER")
    {
        // The header file is the magic line, three filler lines, the Created line, then the Book,
        // MultiPart and Headers sections closed by the marker. Passing a different magic makes a
        // file the sender must refuse.
        writeFile(mailHeaderPath(base),
                  magic + "\r\nworker\r\nline\r\nthree\r\n" + Created + "\r\n---Book\r\nLetter\r\n---MultiPart\r\n" +
                      QByteArray::number(parts) +
                      "\r\n---Headers\r\nTo: bob@example.invalid\r\nSubject: Book mail\r\nX-Book: header block\r\n"
                      "=============================================Next_Part===\r\n");
        // One body per part, named from the part count and index. The line starting with a dot
        // checks that it arrives at the server unchanged.
        for (int i = 1; i <= parts; ++i)
            writeFile(mailBodyPath(base, parts, i), "body of part " + QByteArray::number(i) + "\r\n.dot line\r\n");
    }
    QByteArray headerFile() const
    {
        // A missing file reads as empty, so the "---Sent" counts below are 0 rather than an error.
        QFile f(mailHeaderPath(base));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Index 2 of the active profile holds either host:port or a local folder path.
    void useServer(const QString &server) { shared().SMTPServers[0][2] = server; }
};

} // namespace

TEST_F(BookMailSenderTest, SendsOverSmtpStampsAndAsksBeforeASecondSend)
{
    SmtpSinkServer server;
    ASSERT_TRUE(server.start(SmtpSinkServer::Mode::Plain)) << server.error().toStdString();
    useServer(server.address());
    writeMail(1);
    BookMailSender sender(host);
    sender.SendBookMail(0);
    ASSERT_TRUE(server.waitForMessages(1));
    const QByteArray data = server.messages().value(0).data;
    // The From line is built from the profile's name and address. The file's headers follow in
    // order, then the profile's extra header, a blank line and the body.
    EXPECT_TRUE(data.contains("From: \"Ann\" <ann@example.invalid>\r\nTo: bob@example.invalid\r\n"
                              "Subject: Book mail\r\nX-Book: header block\r\nX-Custom: from profile\r\n\r\n"
                              "body of part 1\r\n.dot line\r\n"))
        << data.toStdString();
    EXPECT_EQ(host.statuses.value(0), QStringLiteral("Connecting to %1   (Loopback)").arg(server.address()));
    EXPECT_EQ(host.statuses.last(), "Message Letter sent successfully.   (" + QString::fromLatin1(Created) + ")");
    // The window is made busy first and freed at the end.
    EXPECT_EQ(host.busyCalls, QList<bool>({false, true}));
    EXPECT_FALSE(shared().BookSending[0]);
    EXPECT_TRUE(host.caption.isEmpty());
    // The send stamps the header file. The stamp's sentLine is the date the next prompt must name.
    MailHeaderFile mail;
    ASSERT_TRUE(readMailHeaderFile(mailHeaderPath(base), mail).success);
    ASSERT_FALSE(mail.sentLine.isEmpty());

    // The second send asks first, naming the first send's date.
    scriptedDialogs().expectMsgBox(QStringLiteral("You last sent this message ") + mail.sentLine, vbOK);
    sender.SendBookMail(0);
    ASSERT_TRUE(server.waitForMessages(2));
    EXPECT_TRUE(host.statuses.last().endsWith(QStringLiteral("   (Last sent ") + mail.sentLine + u')'));
    // The confirmed second send adds a second stamp rather than replacing the first.
    EXPECT_EQ(headerFile().count("---Sent"), 2);
    ASSERT_FALSE(scriptedDialogs().shown().isEmpty());
    EXPECT_EQ(scriptedDialogs().shown().last().title, QStringLiteral("Mail Message Created Previously"));

    // Cancel sends nothing and stamps nothing.
    scriptedDialogs().expectMsgBox(QStringLiteral("Send message?"), vbCancel);
    sender.SendBookMail(0);
    // Gives a wrongly started send time to reach the server before the messages are counted.
    QThread::msleep(200);
    EXPECT_EQ(server.messages().size(), 2);
    EXPECT_EQ(headerFile().count("---Sent"), 2);
}

TEST_F(BookMailSenderTest, SendsEveryPartThenDeletesOnlyTheMailFiles)
{
    SmtpSinkServer server;
    ASSERT_TRUE(server.start(SmtpSinkServer::Mode::Plain)) << server.error().toStdString();
    useServer(server.address());
    writeMail(3);
    // This file shares the book's base name but is not a mail file, so it must survive the
    // deletion.
    writeFile(dir.file(QStringLiteral("Letter.1st.txt")), "the user's own file");
    // Delete-mail, send-after-run and replay are all on, to check that the files go, the replay
    // book is prepared and the flag is cleared.
    host.delMail = true;
    host.afterRun = true;
    host.replay = true;
    BookMailSender sender(host);
    sender.SendBookMail(0);
    ASSERT_TRUE(server.waitForMessages(3));
    const auto mail = server.messages();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(mail[i].data.contains("Subject: Book mail\r\n")) << i;
    EXPECT_TRUE(mail[2].data.contains("body of part 3"));
    EXPECT_TRUE(host.statuses.contains("Sending email message Letter, part 2 of 3  (" + QString::fromLatin1(Created) +
                                       ")    (Click Here to Abort)"));
    EXPECT_TRUE(host.statuses.last().endsWith(QStringLiteral("   (Mail files deleted)")));
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    // All header and body files are gone; only the user's file is left.
    EXPECT_EQ(left, QStringList({"Letter.1st.txt"}));
    EXPECT_EQ(host.refreshes, 1);
    // The send followed a run: the replay book comes once the mail is out.
    EXPECT_EQ(host.replays, 1);
    EXPECT_FALSE(host.afterRun);
}

TEST_F(BookMailSenderTest, RefusalsStopBeforeAnythingIsSent)
{
    struct Case {
        const char *name;
        std::function<void(BookMailSenderTest &)> arrange;
        const char *title;
        const char *text;
    };
    // Each arrangement breaks one precondition. Every refusal must come before any SMTP command.
    const Case cases[] = {
        {"no header file", [](BookMailSenderTest &) {}, "Send Mail Error", "were not found in \r\nmailpath "},
        {"not a header file", [](BookMailSenderTest &t) { t.writeMail(1, "MRV_MAILHEADERS"); },
         "Format Not Compatible", "is not a valid mail header file."},
        {"no server", [](BookMailSenderTest &t) {
             t.writeMail(1);
             t.useServer({});
         },
         "Send Mail Error", "You must configure an SMTP server in User Profile\r\nbefore sending mail."},
        {"body missing", [](BookMailSenderTest &t) {
             t.writeMail(1);
             QFile::remove(mailBodyPath(t.base, 1, 1));
         },
         "Send Mail Error", "were not found in"},
        {"a part missing", [](BookMailSenderTest &t) {
             t.writeMail(3);
             QFile::remove(mailBodyPath(t.base, 3, 2));
         },
         "Send Mail Error", "One or more mail message files for"},
        {"retrieving mail", [](BookMailSenderTest &t) {
             t.writeMail(1);
             shared().RetrievalRunning = true;
         },
         "Unable to Send", "Cannot initiate sending while retrieving mail."},
    };
    // A single server serves all cases. Its command list must stay empty in each one.
    ScriptedSmtpServer server;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied so that no file from an earlier case satisfies a later one.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.file(name));
        shared().RetrievalRunning = false;
        useServer(server.address());
        // A fresh host with afterRun and replay on lets each case check that a refusal clears
        // afterRun and prepares no replay.
        host = HostDouble();
        host.afterRun = true;
        host.replay = true;
        c.arrange(*this);
        scriptedDialogs().expectMsgBox(QString::fromLatin1(c.text), vbOK);
        BookMailSender sender(host);
        sender.SendBookMail(0);
        ASSERT_FALSE(scriptedDialogs().shown().isEmpty());
        EXPECT_EQ(scriptedDialogs().shown().last().title, QString::fromLatin1(c.title));
        EXPECT_TRUE(server.commands.isEmpty());
        EXPECT_FALSE(host.afterRun);
        EXPECT_EQ(host.replays, 0);
        // value(size-1, false) gives false on an empty list, so the check also fails if
        // setBookBusy was never called.
        EXPECT_EQ(host.busyCalls.value(host.busyCalls.size() - 1, false), true);
        EXPECT_FALSE(headerFile().contains("---Sent"));
    }
}

TEST_F(BookMailSenderTest, EveryFaultLeavesTheFilesUnstampedAndTheWindowFree)
{
    using F = ScriptedSmtpServer::Fault;
    // Box ends with an error message box, Abort with abortSend from the status bar, and Closed
    // with the sender deleted mid-send.
    enum class End { Box, Abort, Closed };
    struct Case {
        const char *name;
        F fault;
        bool refused;
        End end;
    };
    const Case cases[] = {
        {"connection refused", F::None, true, End::Box},
        {"421 greeting", F::BusyGreeting, false, End::Box},
        {"STARTTLS refused", F::RefuseStartTls, false, End::Box},
        {"MAIL refused", F::RefuseMail, false, End::Box},
        {"RCPT refused", F::RefuseRcpt, false, End::Box},
        {"DATA refused", F::RefuseData, false, End::Box},
        {"cut in the data", F::CutInData, false, End::Box},
        {"silent server", F::SilentAfterData, false, End::Box},
        {"greeting without end", F::EndlessReply, false, End::Box},
        {"greeting dripped", F::DripGreeting, false, End::Box},
        {"abort from the status bar", F::SilentAfterData, false, End::Abort},
        {"window closed", F::SilentAfterData, false, End::Closed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSmtpServer server;
        server.fault = c.fault;
        // A refused connection uses a free local port that nothing listens on.
        useServer(c.refused ? QStringLiteral("127.0.0.1:%1").arg(freeLocalPort()) : server.address());
        writeMail(2);
        host = HostDouble();
        host.afterRun = true;
        host.replay = true;
        const QByteArray before = headerFile();
        // The sender is on the heap so the Closed case can delete it mid-send. The QPointer then
        // turns null.
        auto *sender = new BookMailSender(host);
        sender->SMTP1.Timeout = 5;
        QPointer<BookMailSender> watch(sender);
        if (c.end == End::Box)
            scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred sending message Letter\r\n"), vbOK);
        // When the server sees the end of the data, Abort and Closed are scheduled through a
        // zero-delay timer. The abort or delete therefore runs from the event loop, not inside the
        // server's own callback.
        server.onDataEnd = [&] {
            if (c.end == End::Box)
                return;
            QTimer::singleShot(0, [&] {
                if (c.end == End::Abort)
                    EXPECT_TRUE(watch->abortSend());
                else
                    delete watch.data();
            });
        };
        // The checks after this call rely on SendBookMail returning only once the send has ended.
        sender->SendBookMail(0);
        EXPECT_EQ(watch.isNull(), c.end == End::Closed);
        if (c.end == End::Box && !scriptedDialogs().shown().isEmpty()) {
            EXPECT_EQ(scriptedDialogs().shown().last().title, QStringLiteral("Send Mail Error"));
        }
        // Every fault leaves the header file byte-equal to before, with no Sent stamp, and both
        // body files in place.
        EXPECT_EQ(headerFile(), before);
        EXPECT_TRUE(QFile::exists(mailBodyPath(base, 2, 1)) && QFile::exists(mailBodyPath(base, 2, 2)));
        EXPECT_FALSE(shared().BookSending[0]);
        EXPECT_EQ(host.replays, 0);
        // accepted stays 0, so the server never took a message in any case.
        EXPECT_EQ(server.accepted, 0);
        if (c.end != End::Closed) {
            EXPECT_FALSE(watch->sendActive());
            EXPECT_EQ(host.busyCalls.value(host.busyCalls.size() - 1, false), true);
            EXPECT_TRUE(host.caption.isEmpty());
            if (c.end == End::Abort)
                EXPECT_EQ(host.statuses.last(), QStringLiteral("Send aborted by user."));
            else
                EXPECT_TRUE(host.statuses.last().startsWith(QStringLiteral("An error occurred sending message Letter  --  ")));
            // The sender still exists in these cases and is deleted here, before the next case
            // replaces the server.
            delete watch.data();
        }
        scriptedDialogs().verifyAndReset();
    }
}

TEST_F(BookMailSenderTest, AFolderServerWritesOneMailboxFilePerPartAndStamps)
{
    const QString box = dir.file(QStringLiteral("box"));
    QDir().mkpath(box);
    useServer(box);
    // Retrieval running would refuse an SMTP send, but here a folder is the target.
    shared().RetrievalRunning = true; // no bar to a local folder
    writeMail(2);
    BookMailSender sender(host);
    sender.SendBookMail(0);
    // Each of the two parts becomes its own file in the folder.
    EXPECT_EQ(QDir(box).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(host.statuses.last(), QStringLiteral("Message sent successfully to UNIX."));
    EXPECT_TRUE(headerFile().contains("\r\n---Sent\r\n"));
    EXPECT_EQ(host.busyCalls.last(), true);
}

TEST(BookSendCommands, MenuCaptionsAndTheNeedsNoRunRule)
{
    resetSharedState();
    SharedState &s = shared();
    // Profile 2 is active, so only entry 2 is checked.
    s.ActiveSMTP = 2;
    s.SMTPServers[0][0] = QStringLiteral("a@x.invalid");
    s.SMTPServers[0][2] = QStringLiteral("mail.x.invalid");
    // The caption keeps only its first ten characters, so "TwelveChars!" shows as "TwelveChar".
    s.SMTPServers[0][3] = QStringLiteral("TwelveChars!");
    s.SMTPServers[2][0] = QStringLiteral("c@x.invalid");
    // A profile with a server but no caption is named by its number, one-based: "SMTP 3".
    s.SMTPServers[2][2] = QStringLiteral("mail.x.invalid");
    // An address without a server leaves the entry disabled.
    s.SMTPServers[3][0] = QStringLiteral("d@x.invalid"); // no server
    const auto e = smtpMenuEntries(s);
    EXPECT_EQ(e[0].caption, QStringLiteral("&1 Send via TwelveChar"));
    EXPECT_TRUE(e[0].enabled);
    EXPECT_EQ(e[2].caption, QStringLiteral("&3 Send via SMTP 3"));
    EXPECT_TRUE(e[2].enabled && e[2].checked);
    EXPECT_EQ(e[3].caption, QStringLiteral("&4 Send via SMTP 4"));
    EXPECT_FALSE(e[3].enabled);
    EXPECT_FALSE(e[1].checked || e[1].enabled);

    // Only a default-built value needs no run. Changing the first or second value away from 1, or
    // filling the third or fifth, makes a run needed.
    EXPECT_TRUE(bookNeedsNoRun({}));
    EXPECT_FALSE(bookNeedsNoRun({2, 1, {}, {}, {}, {}}));
    EXPECT_FALSE(bookNeedsNoRun({1, 2, {}, {}, {}, {}}));
    EXPECT_FALSE(bookNeedsNoRun({1, 1, QStringLiteral("nym"), {}, {}, {}}));
    EXPECT_FALSE(bookNeedsNoRun({1, 1, {}, {}, QStringLiteral("key"), {}}));
}
