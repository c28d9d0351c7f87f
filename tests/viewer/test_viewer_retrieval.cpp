// The whole path from a real POP3 server to the list: a retrieval pass from
// dovecot fills the Inbox, the viewer lists the messages, closing writes the
// index, and a reopened viewer lists the same rows from the index alone.
#include "dovecot_server.h"
#include "frm_main.h"
#include "frm_viewer.h"
#include "mailbox_addresses.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "viewer_fixtures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace morvel;
using namespace morvel::test;

namespace {

class ViewerRetrieval : public DialogTest {
protected:
    void TearDown() override
    {
        Viewer::unload();
        DialogTest::TearDown();
    }
    TempFolder folder;
};

QStringList listRows(frmViewer &v)
{
    QStringList rows;
    for (int i = 0; i < v.lstMail->count(); ++i)
        rows.append(v.lstMail->item(i)->text());
    return rows;
}

TEST_F(ViewerRetrieval, DovecotPassListedThenServedFromTheIndex)
{
    DovecotServer dovecot;
    dovecot.addMessage("From: \"Alice Smith\" <alice@example.org>\r\nSubject: Lunch\r\nDate: Tue, 1 Dec 2026 10:00:00 -0000\r\n\r\nFrom here on\r\n");
    dovecot.addMessage("From: bob@example.org (Bob)\r\nDate: Wed, 2 Dec 2026 11:00:00 -0000\r\n\r\n"
                       "-----BEGIN PGP MESSAGE-----\r\nabc\r\n-----END PGP MESSAGE-----\r\n");
    dovecot.addMessage("From: nym@example.net\r\nSubject: Reply\r\n\r\nSent under your pseudonym:\r\nSubject: hello\r\n");
    ASSERT_TRUE(dovecot.start()) << dovecot.lastError().toStdString();
    dovecot.trustTestCa();

    resetSharedState();
    SharedState &s = shared();
    s.ProgramDir = folder.path();
    const QString inbox = folder.mkdir(QStringLiteral("Inbox"));
    s.RetText[1] = inbox + u'/';
    s.POPAccounts[0] = {dovecot.plainServer(), dovecot.user, dovecot.password, QStringLiteral(" 1"),
                        QStringLiteral(" 0"), QStringLiteral(" 10"), QStringLiteral(" 1")};
    frmViewer &viewer = Viewer::get();
    ASSERT_EQ(viewer.MessageCount(), 0);

    frmMain w;
    w.mnuCheckMail_Click();
    w.tmrCheckMail_Timer();
    ASSERT_EQ(QDir(inbox).entryList({QStringLiteral("*.ML0")}).size(), 3) << s.RetrievalLog.toStdString();
    ASSERT_TRUE(viewer.tmrUpdate.isActive());
    viewer.tmrUpdate_Timer();

    // The acknowledgement log is a text file of the Inbox, listed behind the mail.
    ASSERT_EQ(viewer.MessageCount(), 4);
    EXPECT_EQ(viewer.message(3).FileName, QStringLiteral("AckSend.txt"));
    EXPECT_EQ(viewer.message(3).MsgType, QStringLiteral("TXT"));
    QMap<QString, QString> bySubject;
    for (int i = 0; i < 3; ++i) {
        const MessageRecord &r = viewer.message(i);
        bySubject.insert(r.Subject, r.MsgType + u'|' + r.Sender + u'|' + r.DateText + u'|' + r.Flags);
    }
    EXPECT_EQ(bySubject.value(QStringLiteral("Lunch")),
              QStringLiteral("Msg|Alice Smith|Tue, 1 Dec 2026 10:00:00 -0000|* "));
    EXPECT_EQ(bySubject.value(QStringLiteral("---PGP Message---")),
              QStringLiteral("PGP|Bob|Wed, 2 Dec 2026 11:00:00 -0000|* "));
    EXPECT_EQ(bySubject.value(QStringLiteral("---Ack: hello")), QStringLiteral("Msg|nym@example.net||* "));
    EXPECT_TRUE(QFile::exists(inbox + QStringLiteral("/AckSend.txt")));
    EXPECT_EQ(viewer.lblStat->text(), QStringLiteral("Inbox: 4 messages.   3 unread."));
    const QStringList rows = listRows(viewer);

    Viewer::unload();
    ASSERT_TRUE(QFile::exists(inbox + QStringLiteral("/MRVMail.IDX")));

    // Every message file now holds other bytes of the same size and date:
    // only the index can give back the same rows.
    for (const QFileInfo &f : QDir(inbox).entryInfoList({QStringLiteral("*.ML0")}, QDir::Files)) {
        const QDateTime when = f.lastModified();
        QFile file(f.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(f.size(), 'x'));
        file.close();
        setModified(f.filePath(), when);
    }
    frmViewer &again = Viewer::get();
    EXPECT_EQ(listRows(again), rows);
    EXPECT_EQ(again.store.headerReads, 0);
}

// The main window's "&View Mail" entry (Ctrl+M) opens the viewer on the Inbox.
TEST_F(ViewerRetrieval, ViewMailEntryOfTheMainWindow)
{
    resetSharedState();
    shared().ProgramDir = folder.path();
    windowLinks().registerWindow(WindowKind::Viewer, defaultInstanceAccess<Viewer>());
    frmMain w;
    EXPECT_EQ(w.mnuWin[1]->text(), QStringLiteral("&View Mail"));
    EXPECT_EQ(w.mnuWin[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
    ASSERT_FALSE(Viewer::isLoaded());
    w.mnuWin[1]->trigger();
    ASSERT_TRUE(Viewer::isLoaded());
    EXPECT_TRUE(Viewer::get().isVisible());
    EXPECT_EQ(Viewer::get().windowTitle(), QStringLiteral("View Mail  [Inbox]"));
    windowLinks().clear();
}

} // namespace
