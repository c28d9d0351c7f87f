// The book window's send commands over a scripted SMTP server: the abort
// from the status bar and the window closed while a part goes out.
#include "run_fixture.h"

#include "scripted_smtp_server.h"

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
    server.onDataEnd = [&] { QTimer::singleShot(0, [] { frmMBook0::unload(); }); };
    scriptedDialogs().expectMsgBox(QStringLiteral("You have not run this message book since opening it."), vbOK);
    scriptedDialogs().expectMsgBox(QStringLiteral("A mail message is currently being sent.  Terminate?"), vbYes);
    w.cmdSend_Click(); // w may be gone now
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmMBook0::peek());
    EXPECT_FALSE(shared().BookSending[0]);
    EXPECT_FALSE(header().contains("---Sent"));
    EXPECT_EQ(server.accepted, 0);
}
