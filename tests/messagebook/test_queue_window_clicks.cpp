// The Mail Queue window driven by real input: a click on a row shows it,
// the send box arms the send timer, Delete and Clear ask first.
#include "queue_fixture.h"
#include "queue_window_fixture.h"
#include "real_input.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace morvel;
using namespace morvel::test;

namespace {

using QueueWindowClicks = QueueWindowFixture;

TEST_F(QueueWindowClicks, RowsBoxAndButtonsAnswerTheUser)
{
    writeQueuedMessage(queueDir, 0);
    writeQueuedMessage(queueDir, 1);
    frmQueue &w = QueueWindow::get();
    ASSERT_TRUE(showForInput(w));
    ASSERT_EQ(w.lstMail->count(), 3);

    clickRow(w.lstMail, 1);
    EXPECT_TRUE(w.txtAbout->toPlainText().contains(QStringLiteral("Subject: Queued 1")));
    w.queue.QueueLog = QStringLiteral("the log\r\n");
    clickRow(w.lstMail, 2);
    EXPECT_EQ(w.txtAbout->toPlainText(), QStringLiteral("the log\n"));

    clickBox(w.chkSend);
    EXPECT_TRUE(w.chkSend->isChecked());
    EXPECT_TRUE(w.tmrSend.isActive());
    clickBox(w.chkSend);
    w.tmrSend.stop();

    clickRow(w.lstMail, 0);
    scriptedDialogs().expectMsgBox(QStringLiteral("Delete selected message from queue?"), vbCancel);
    click(w.cmdDelete);
    EXPECT_TRUE(queueDir.exists(QStringLiteral("Mail0.bk0")));
    scriptedDialogs().expectMsgBox(QStringLiteral("Delete all messages from mail queue?"), vbOK);
    click(w.cmdClear);
    EXPECT_FALSE(queueDir.exists(QStringLiteral("Mail0.bk0")));
    EXPECT_FALSE(queueDir.exists(QStringLiteral("Mail1.bk0")));
    EXPECT_FALSE(w.cmdAbort->isEnabled()); // nothing is being sent
}

// At its least size (the least a window manager lets the user drag it to)
// and larger, every control of the queue window lies inside it.
TEST_F(QueueWindowClicks, NothingCutOffAtItsLeastSize)
{
    frmQueue &w = QueueWindow::get();
    ASSERT_TRUE(showForInput(w));
    for (const QSize size : {QSize(1, 1), w.minimumSize(), QSize(700, 500)}) {
        w.resize(size);
        QCoreApplication::processEvents();
        EXPECT_GE(w.width(), toPixels(3072) - 1);
        for (QWidget *c : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisible())
                EXPECT_TRUE(w.rect().contains(c->geometry())) << c->metaObject()->className() << " at "
                                                               << size.width() << "x" << size.height();
    }
}

} // namespace
