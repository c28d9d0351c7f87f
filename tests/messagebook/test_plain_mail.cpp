// Sending a book that needs no run straight from the window, against a real
// SMTP server (aiosmtpd): recipients and headers, the refusals, and the
// sent-mail archive in its three modes.
#include "run_fixture.h"

#include "smtp_sink_server.h"

#include <QDir>
#include <QRegularExpression>

using namespace morvel;
using namespace morvel::test;

namespace {

class PlainMailTest : public BookRunTest {
protected:
    SmtpSinkServer sink;

    void SetUp() override
    {
        BookRunTest::SetUp();
        ASSERT_TRUE(sink.start(SmtpSinkServer::Mode::Plain)) << sink.error().toStdString();
        SharedState &s = shared();
        s.ActiveSMTP = 0;
        s.SMTPServers[0][0] = QStringLiteral("sam@example.org");
        s.SMTPServers[0][2] = sink.address();
    }
    frmMBook &openPlain()
    {
        frmMBook &w = openRunnable(0);
        setChain(w, {});
        w.cmdAttachClear_Click();
        w.txtSubject->setText("Greetings");
        w.txtMessage->setText("Line one\nFrom the start\nlast");
        return w;
    }
    void send(frmMBook &w) { w.mnuSMTP_click(0); }
    // The entry with its two dates put to fixed words.
    static QByteArray fixedDates(QByteArray bytes)
    {
        QString text = QString::fromUtf8(bytes);
        text.replace(QRegularExpression("^From sent-copy@morvel.invalid [A-Z][a-z]{2} [A-Z][a-z]{2} \\d{1,2} "
                                        "\\d\\d:\\d\\d:\\d\\d \\d{4}\r$",
                                        QRegularExpression::MultilineOption),
                     "From sent-copy@morvel.invalid WHEN\r");
        text.replace(QRegularExpression("^Date: [A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} \\d{4} \\d\\d:\\d\\d:\\d\\d -0000\r$",
                                        QRegularExpression::MultilineOption),
                     "Date: WHEN\r");
        return text.toUtf8();
    }
};

TEST_F(PlainMailTest, RecipientsHeadersAndSenderReachTheServer)
{
    SharedState &s = shared();
    s.SMTPServers[0][1] = QStringLiteral("Sam Sender");
    s.SMTPServers[0][4] = QStringLiteral("X-Custom: from the profile");
    frmMBook &w = openPlain();
    w.cboTo[1]->setEditText("carol@example.org");
    w.cboTo[2]->setEditText("dave@example.org");
    w.cboHeader[0]->setEditText("X-Pair:   ");
    w.cboHeaderValue[0]->setEditText("pair value");
    w.cboHeader[1]->setEditText("X-Lonely:"); // no value: left out
    w.cboHeaderValue[1]->setEditText("");
    w.txtHeaders->setPlainText("X-Free: free text");
    send(w);
    ASSERT_TRUE(sink.waitForMessages(1));
    const SmtpSinkServer::Message m = sink.messages().first();
    EXPECT_EQ(m.envelope,
              "MAIL sam@example.org\nRCPT bob@example.org\nRCPT carol@example.org\nRCPT dave@example.org\n");
    const QByteArray head = m.data.left(m.data.indexOf("\r\n\r\n") + 2);
    EXPECT_TRUE(head.contains("From: \"Sam Sender\" <sam@example.org>\r\n")) << head.toStdString();
    EXPECT_TRUE(head.contains("To: bob@example.org\r\n"));
    EXPECT_TRUE(head.contains("Cc: carol@example.org\r\n"));
    EXPECT_FALSE(head.contains("dave@example.org"));
    EXPECT_TRUE(head.contains("Subject: Greetings\r\n"));
    EXPECT_TRUE(head.contains("X-Pair: pair value\r\n"));
    EXPECT_FALSE(head.contains("X-Lonely"));
    EXPECT_TRUE(head.contains("X-Free: free text\r\n"));
    EXPECT_TRUE(head.contains("X-Custom: from the profile\r\n"));
    EXPECT_TRUE(m.data.contains("Line one\r\nFrom the start\r\nlast"));
    EXPECT_EQ(w.barStat->currentMessage(), "Message sent successfully.  (This message has no mail message files.)");
    EXPECT_TRUE(w.cmdSend->isEnabled());
    EXPECT_FALSE(s.BookSending[0]);
    EXPECT_TRUE(w.windowTitle().endsWith("Message Book"));
    EXPECT_TRUE(QFile::exists(d.file("Books/Blank.bk"))); // the book was written first
}

TEST_F(PlainMailTest, RefusalsComeBeforeAnythingIsSentOrWritten)
{
    struct Case {
        const char *name;
        std::function<void(frmMBook &)> arrange;
        QString box;
        int answer;
    } cases[] = {
        {"unix folder, even without To",
         [this](frmMBook &w) {
             shared().SMTPServers[0][2] = d.mkdir("unix");
             w.cboTo[0]->setEditText("");
         },
         "Unable to send plain mail to UNIX.  You must queue the message.", vbOK},
        {"no To", [](frmMBook &w) { w.cboTo[0]->setEditText(""); w.cboTo[1]->setEditText("c@example.org"); },
         "The To header must contain an address.", vbOK},
        {"no profile", [](frmMBook &) { shared().SMTPServers[0][0].clear(); },
         "You must configure an SMTP server in User Profile\r\nbefore sending mail.", vbOK},
        {"zero remailers", [](frmMBook &) { shared().Options[1] = "1"; },
         "You have selected no remailers.\r\nYour email address will be visible to the recipient.\r\n", vbCancel},
        {"retrieval", [](frmMBook &) { shared().RetrievalRunning = true; },
         "Cannot initiate sending while retrieving mail.", vbOK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SharedState &s = shared();
        s.SMTPServers[0][0] = QStringLiteral("sam@example.org");
        s.SMTPServers[0][2] = sink.address();
        s.Options[1] = "0";
        s.RetrievalRunning = false;
        QFile::remove(d.file("Books/Blank.bk"));
        frmMBook &w = openPlain();
        w.cboMailpath->setEditText(d.file("Books") + "/");
        c.arrange(w);
        scriptedDialogs().expectMsgBox(c.box, c.answer);
        send(w);
        EXPECT_EQ(scriptedDialogs().pending(), 0);
        EXPECT_FALSE(QFile::exists(d.file("Books/Blank.bk")));
        EXPECT_TRUE(w.cmdSend->isEnabled());
        frmMBook0::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(scriptedDialogs().shown().at(0).title, "Send To UNIX");
    EXPECT_EQ(scriptedDialogs().shown().at(3).title, "Zero Remailer Warning");
    EXPECT_EQ(scriptedDialogs().shown().at(4).title, "Unable to Send");
    EXPECT_TRUE(sink.messages().isEmpty());
}

TEST_F(PlainMailTest, ArchiveToFileAndLogToFileFollowTheirLayoutsOverTwoSends)
{
    const QString archive = d.file("archive.txt"), log = d.file("log.txt");
    for (int mode : {1, 2}) {
        frmMBook &w = openPlain();
        w.optArchive[mode]->setChecked(true);
        w.optArchive_Click(mode);
        w.cboArchiveFile->setEditText(mode == 1 ? archive : log);
        send(w);
        send(w);
        frmMBook0::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_TRUE(sink.waitForMessages(4));
    const QByteArray book = d.file("Books/Blank.bk").toUtf8();
    const QByteArray head = "Date: WHEN\r\n"
                            "MRV-Book: " + book + "  (Blank)\r\n"
                            "MRV-Mail: None\r\n"
                            "To: bob@example.org\r\n"
                            "From: sam@example.org\r\n"
                            "Subject: Greetings\r\n"
                            "\r\n";
    const QByteArray entry = "From sent-copy@morvel.invalid WHEN\r\n" + head + "Line one\r\n>From the start\r\nlast\r\n";
    const QByteArray gap = QByteArray("\r\n").repeated(7);
    EXPECT_EQ(fixedDates(d.read("archive.txt")), entry + gap + entry);
    EXPECT_EQ(fixedDates(d.read("log.txt")), head + gap + head);
}

TEST_F(PlainMailTest, CopyToFolderMakesANewMessageFileEachTimeWithExtraHeadersApart)
{
    frmMBook &w = openPlain();
    d.mkdir("Inbox");
    const QString folder = d.file("Inbox/Sent"); // made by the send
    w.cboArchiveFolder->setEditText(folder + "     (Sent Folder)");
    w.txtHeaders->setPlainText("X-Free: yes");
    w.chkDelMail->setCheckState(Qt::Checked);
    d.write("Books/Blank.bk0", "old");
    d.write("Books/Blank.bk1", "old");
    d.write("Books/Blank.3", "old");
    send(w);
    send(w);
    ASSERT_TRUE(sink.waitForMessages(2));
    const QStringList copies = QDir(folder).entryList({"*.ML0"}, QDir::Files);
    ASSERT_EQ(copies.size(), 2);
    for (const QString &name : copies) {
        EXPECT_TRUE(QRegularExpression("^[A-Z0-9]{8}\\.ML0$").match(name).hasMatch());
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(fixedDates(f.readAll()).endsWith("Subject: Greetings\r\nX-Free: yes\r\n\r\nLine one\r\n>From the start\r\nlast\r\n"));
    }
    EXPECT_FALSE(d.exists("Books/Blank.bk0") || d.exists("Books/Blank.bk1") || d.exists("Books/Blank.3"));
    EXPECT_EQ(w.barStat->currentMessage(),
              "Message sent successfully.  (This message has no mail message files.)   (Previous mail files deleted)"
              "   (Archive appended)");
}

TEST_F(PlainMailTest, ACopyToAFolderThatCannotBeMadeIsNotReportedAndTheMailStillGoes)
{
    frmMBook &w = openPlain();
    const QString folder = d.write("plain", "a file") + "/Sent";
    w.cboArchiveFolder->setEditText(folder + "     (Sent Folder)");
    scriptedDialogs().expectMsgBox("Unable to access or create directory " + folder, vbOK);
    send(w);
    EXPECT_EQ(scriptedDialogs().last().title, "Path Access Error");
    ASSERT_TRUE(sink.waitForMessages(1));
    EXPECT_TRUE(sink.messages().first().data.contains("Line one")); // nothing lost
    EXPECT_EQ(w.barStat->currentMessage(), "Message sent successfully.  (This message has no mail message files.)");
    EXPECT_EQ(d.read("plain"), "a file");
    EXPECT_TRUE(w.cmdSend->isEnabled());
    EXPECT_TRUE(w.windowTitle().endsWith("Message Book"));
}

TEST_F(PlainMailTest, AFailedSendShowsItsErrorAndKeepsNoArchive)
{
    frmMBook &w = openPlain();
    w.optArchive[1]->setChecked(true);
    w.cboArchiveFile->setEditText(d.file("archive.txt"));
    sink.stop();
    scriptedDialogs().expectMsgBox("An error occurred sending message Blank", vbOK);
    send(w);
    EXPECT_EQ(scriptedDialogs().last().title, "Send Mail Error");
    EXPECT_FALSE(d.exists("archive.txt"));
    EXPECT_FALSE(w.mailSender().SMTP1.WinsockLoaded());
    EXPECT_FALSE(shared().BookSending[0]);
    EXPECT_TRUE(w.cmdSend->isEnabled());
    EXPECT_TRUE(w.windowTitle().endsWith("Message Book"));
}

} // namespace

#include "scripted_smtp_server.h"

#include <QTimer>

namespace {

class PlainMailAbortTest : public BookRunTest {};

TEST_F(PlainMailAbortTest, AnAbortDuringTheSendShowsNoBoxAndKeepsNoArchive)
{
    ScriptedSmtpServer server;
    server.fault = ScriptedSmtpServer::Fault::SilentAfterData;
    SharedState &s = shared();
    s.ActiveSMTP = 0;
    s.SMTPServers[0][0] = QStringLiteral("sam@example.org");
    s.SMTPServers[0][2] = server.address();
    frmMBook &w = openRunnable(0);
    setChain(w, {});
    w.cmdAttachClear_Click();
    w.optArchive[1]->setChecked(true);
    w.cboArchiveFile->setEditText(d.file("archive.txt"));
    server.onDataEnd = [&] { QTimer::singleShot(0, [&] { w.barStat_click(); }); };
    w.mnuSMTP_click(0);
    EXPECT_EQ(w.barStat->currentMessage(), "Send aborted by user.");
    EXPECT_FALSE(s.BookSending[0]);
    EXPECT_FALSE(w.SendActive);
    EXPECT_TRUE(w.cmdSend->isEnabled());
    EXPECT_FALSE(d.exists("archive.txt"));
}

} // namespace
