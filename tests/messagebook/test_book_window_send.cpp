// The book window's send commands over a scripted SMTP server: the abort
// from the status bar and the window closed while a part goes out.
#include "run_fixture.h"

#include "scripted_smtp_server.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace morvel;
using namespace morvel::test;

namespace {

class BookWindowSendTest : public BookRunTest {
protected:
    ScriptedSmtpServer server;

    frmMBook &openWithMail()
    {
        frmMBook &w = openRunnable(0);
        SharedState &s = shared();
        s.ActiveSMTP = 0;
        s.SMTPServers[0][0] = QStringLiteral("sam@example.org");
        s.SMTPServers[0][2] = server.address();
        EXPECT_EQ(s.BookPaths[0], d.file(QStringLiteral("Books/Blank.bk")));
        headerPath = d.write(QStringLiteral("Books/Blank.bk0"),
                             "MRV_MAILHEADER\r\n\r\n\r\n\r\nCreated today\r\n---Headers\r\nTo: bob@example.org\r\n");
        d.write(QStringLiteral("Books/Blank.bk1"), "body\r\n");
        return w;
    }
    QByteArray header() const
    {
        QFile f(headerPath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString headerPath;
};

} // namespace

TEST_F(BookWindowSendTest, AnAbortFromTheStatusBarEndsTheSendAndFreesTheWindow)
{
    server.fault = ScriptedSmtpServer::Fault::SilentAfterData;
    frmMBook &w = openWithMail();
    server.onDataEnd = [&] { QTimer::singleShot(0, [&] { w.barStat_click(); }); };
    scriptedDialogs().expectMsgBox(QStringLiteral("You have not run this message book since opening it."), vbOK);
    w.cmdSend_Click();
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Send aborted by user."));
    EXPECT_FALSE(w.SendActive);
    EXPECT_FALSE(shared().BookSending[0]);
    EXPECT_TRUE(w.cmdSend->isEnabled() && w.cmdRunBook->isEnabled());
    EXPECT_FALSE(header().contains("---Sent"));
    EXPECT_EQ(server.accepted, 0);
}

TEST_F(BookWindowSendTest, TheWindowClosedDuringASendIsNeverTouchedAfterwards)
{
    server.fault = ScriptedSmtpServer::Fault::SilentAfterData;
    frmMBook &w = openWithMail();
    w.mailSender().SMTP1.Timeout = 60;
    server.onDataEnd = [&] { QTimer::singleShot(0, [] { frmMBook0::unload(); }); };
    scriptedDialogs().expectMsgBox(QStringLiteral("You have not run this message book since opening it."), vbOK);
    scriptedDialogs().expectMsgBox(QStringLiteral("A mail message is currently being sent.  Terminate?"), vbYes);
    QElapsedTimer clock;
    clock.start();
    w.cmdSend_Click(); // w may be gone now
    EXPECT_LT(clock.elapsed(), 30000) << "the send waited for the server instead of stopping";
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmMBook0::peek());
    EXPECT_FALSE(shared().BookSending[0]);
    EXPECT_FALSE(header().contains("---Sent"));
    EXPECT_EQ(server.accepted, 0);
}

// "&& Send": the run ends, its send starts from the end of the run, and the
// window is closed while the message goes out. Neither the send nor the end
// of the run touches the window afterwards.
TEST_F(BookWindowSendTest, TheWindowClosedDuringTheSendAfterItsRunIsNeverTouchedAfterwards)
{
    server.fault = ScriptedSmtpServer::Fault::SilentAfterData;
    frmMBook &w = openWithMail();
    w.mailSender().SMTP1.Timeout = 60;
    server.onDataEnd = [&] { QTimer::singleShot(0, [] { frmMBook0::unload(); }); };
    scriptedDialogs().expectMsgBox(QStringLiteral("A mail message is currently being sent.  Terminate?"), vbYes);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w.cmdAndSend, Qt::LeftButton); // w may be gone after the run's end
    ASSERT_TRUE(waitFor([] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !frmMBook0::peek();
    }, 30000)) << "the window stayed";
    EXPECT_LT(clock.elapsed(), 30000) << "the send waited for the server instead of stopping";
    EXPECT_EQ(runs.size(), 1);
    EXPECT_FALSE(shared().BookSending[0]);
    EXPECT_FALSE(header().contains("---Sent"));
    EXPECT_EQ(server.accepted, 0);
}

// Closing the window while a part goes out, Yes to "Send In Progress" and
// then Cancel at the save question: the send stops at once and the window
// that stays is free, with nothing of the send left in its sender.
TEST_F(BookWindowSendTest, YesToSendInProgressThenCancelStopsTheSendAndFreesTheWindow)
{
    server.fault = ScriptedSmtpServer::Fault::SilentAfterData;
    frmMBook &w = openWithMail();
    w.mailSender().SMTP1.Timeout = 60;
    shared().Options[5] = QStringLiteral("1");
    server.onDataEnd = [&] {
        QTimer::singleShot(0, [&] {
            w.txtMessage->setText(QStringLiteral("changed meanwhile"));
            EXPECT_FALSE(frmMBook0::unload());
        });
    };
    scriptedDialogs().expectMsgBox(QStringLiteral("You have not run this message book since opening it."), vbOK);
    scriptedDialogs().expectMsgBox(QStringLiteral("A mail message is currently being sent.  Terminate?"), vbYes);
    scriptedDialogs().expectMsgBox(QStringLiteral("Save book before closing?"), vbCancel);
    QElapsedTimer clock;
    clock.start();
    w.cmdSend_Click();
    EXPECT_LT(clock.elapsed(), 30000) << "the send waited for the server instead of stopping";
    ASSERT_EQ(frmMBook0::peek(), &w);
    EXPECT_EQ(w.barStat->currentMessage(), QStringLiteral("Send aborted by user."));
    EXPECT_FALSE(w.SendActive);
    EXPECT_FALSE(w.SendAfterRun);
    EXPECT_FALSE(w.mailSender().sendActive());
    EXPECT_FALSE(shared().BookSending[0]);
    EXPECT_FALSE(w.mailSender().SMTP1.IsConnected());
    EXPECT_FALSE(w.mailSender().SMTP1.WinsockLoaded());
    EXPECT_TRUE(w.mailSender().SMTP1.SendTo.isEmpty()); // the headers were reset
    EXPECT_TRUE(w.cmdSend->isEnabled() && w.cmdRunBook->isEnabled());
    EXPECT_FALSE(header().contains("---Sent"));
    EXPECT_EQ(server.accepted, 0);

    // The window sends again as if nothing had happened.
    server.fault = ScriptedSmtpServer::Fault::None;
    server.onDataEnd = {};
    scriptedDialogs().expectMsgBox(QStringLiteral("You have not run this message book since opening it."), vbOK);
    w.cmdSend_Click();
    EXPECT_TRUE(w.barStat->currentMessage().startsWith(QStringLiteral("Message Blank sent successfully.")))
        << w.barStat->currentMessage().toStdString();
    EXPECT_EQ(server.accepted, 1);
    shared().Options[5] = QStringLiteral("0"); // the fixture closes the window without questions
}

// Abort clicked as the server's final 250 arrives: the message went out, so
// it counts as sent (stamped), and a later Send asks before it goes again.
TEST_F(BookWindowSendTest, AnAbortThatComesWithTheFinal250LeavesTheMessageSent)
{
    frmMBook &w = openWithMail();
    bool dataDone = false;
    server.onDataEnd = [&] { dataDone = true; };
    // The abort is handled in the same round of events as the reply.
    QObject::connect(&w.mailSender().SMTP1, &SmtpControl::progressed, &w, [&] {
        if (dataDone) {
            dataDone = false;
            w.barStat_click();
        }
    });
    scriptedDialogs().expectMsgBox(QStringLiteral("You have not run this message book since opening it."), vbOK);
    w.cmdSend_Click();
    EXPECT_EQ(server.accepted, 1);
    EXPECT_TRUE(header().contains("---Sent")) << header().toStdString();
    EXPECT_FALSE(w.SendActive);
    EXPECT_TRUE(w.cmdSend->isEnabled());
    scriptedDialogs().expectMsgBox(QStringLiteral("Mail Message Created Previously"), vbCancel);
    w.cmdSend_Click();
    EXPECT_EQ(server.accepted, 1);
}

// A two-part send refused at part 2 and sent again: each part reaches the
// server once.
TEST_F(BookWindowSendTest, ASendRefusedAtPartTwoStartsAfterTheAcceptedPartNextTime)
{
    frmMBook &w = openWithMail();
    QFile::remove(headerPath);
    QFile::remove(d.file(QStringLiteral("Books/Blank.bk1")));
    headerPath = d.write(QStringLiteral("Books/Blank.bk0"), "MRV_MAILHEADER\r\n\r\n\r\n\r\nCreated today\r\n---MultiPart\r\n2\r\n"
                                                            "---Headers\r\nTo: bob@example.org\r\n");
    d.write(QStringLiteral("Books/Blank.1"), "part one\r\n");
    d.write(QStringLiteral("Books/Blank.2"), "part two\r\n");
    QStringList received;
    server.onMessage = [&](const QStringList &, const QByteArray &data) {
        received << QString::fromLatin1(data).section(u'\n', -2, -2).trimmed();
        return QByteArray();
    };
    server.fault = ScriptedSmtpServer::Fault::RefuseMail;
    server.faultAt = 2;
    scriptedDialogs().expectMsgBox(QStringLiteral("You have not run this message book since opening it."), vbOK);
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred sending message Blank"), vbOK);
    w.cmdSend_Click();
    EXPECT_EQ(received, QStringList{QStringLiteral("part one")});
    EXPECT_FALSE(header().contains("---Sent"));

    server.fault = ScriptedSmtpServer::Fault::None;
    scriptedDialogs().expectMsgBox(QStringLiteral("You have not run this message book since opening it."), vbOK);
    w.cmdSend_Click();
    EXPECT_EQ(received, (QStringList{QStringLiteral("part one"), QStringLiteral("part two")}));
    EXPECT_TRUE(header().contains("---Sent"));
    // Once whole, a later send starts at part 1 again.
    EXPECT_FALSE(d.exists(QStringLiteral("Books/Blank.snt")));
}
