// The real message boxes, driven as a user does: a box is wide enough to
// show its whole title, and the clicked button is the answer.
#include "dialogs.h"
#include "qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace morvel;

TEST(QtDialogs, MessageBoxIsWideEnoughForItsTitle)
{
    QtDialogs dialogs;
    const QString title = QStringLiteral("Save Changes to A Rather Long Message Book Name For Testing.bk ?");
    int shownWidth = 0, titleWidth = 0;
    QTimer::singleShot(100, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownWidth = box->width();
        titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.msgBox(QStringLiteral("Save?"), vbYesNoCancel | vbExclamation, title), vbNo);
    EXPECT_GT(titleWidth, 0);
    EXPECT_GT(shownWidth, titleWidth);
}
