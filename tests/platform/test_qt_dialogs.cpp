// The real message boxes and save dialog, driven as a user does: a box is
// wide enough to show its whole title, the clicked button is the answer, and
// a name typed without an extension gets the chosen filter's.
#include "dialogs.h"
#include "qt_dialogs.h"
#include "temp_folder.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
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

namespace {
// Runs act on the modal window of type W once it is shown (checked every
// 50 ms, so that a slow start does not miss it); the watch ends with owner.
template <class W>
void whenShown(const std::function<void(W *)> &act, QObject *owner = nullptr)
{
    auto *poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(w);
    });
    poll->start(50);
}

// Shows the real save dialog, types the name into its name box and presses
// Return; a replace question, if one comes, is answered Yes and counted.
std::optional<QString> typeInSaveDialog(const FileDialogRequest &request, const QString &typed, int *asked = nullptr)
{
    QtDialogs dialogs;
    whenShown<QFileDialog>([&](QFileDialog *dialog) {
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        if (asked)
            whenShown<QMessageBox>([asked](QMessageBox *box) {
                ++*asked;
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            }, dialog);
        const auto typeAndReturn = [name, typed] {
            name->setFocus();
            name->selectAll();
            QTest::keyClick(name, Qt::Key_Delete);
            QTest::keyClicks(name, typed);
            QWidget *popup = QApplication::activePopupWidget(); // a completion list takes keys first
            if (popup)
                QTest::keyClick(popup, Qt::Key_Escape);
            QTest::keyClick(name, Qt::Key_Return);
        };
        typeAndReturn();
        // A dialog still reading its folder can drop what was typed; a user
        // who sees it still open types the name again.
        auto *again = new QTimer(dialog);
        QObject::connect(again, &QTimer::timeout, dialog, [dialog, typeAndReturn] {
            if (QApplication::activeModalWidget() == dialog && dialog->isVisible())
                typeAndReturn();
        });
        again->start(500);
    });
    return dialogs.saveFile(request);
}
} // namespace

// A name typed without an extension gets the chosen filter's before the
// dialog looks for an existing file: the file that is there in another
// letter case is the one named (and the replace question is about it).
TEST(QtDialogs, SaveDialogAddsTheChosenFiltersExtension)
{
    const morvel::test::TempFolder d;
    d.write("Default.bk", "kept");
    FileDialogRequest request;
    request.title = QStringLiteral("Save Message Book");
    request.filter = QStringLiteral("Message Books (*.BK)|*.BK|Text (*.TXT)|*.txt;*.asc|All Files (*.*)|*.*");
    request.initDir = d.path();
    struct Case {
        int filterIndex;
        const char *typed;
        const char *chosen;
    };
    const Case cases[] = {
        {1, "Default", "Default.bk"}, {1, "New", "New.BK"},         {1, "notes.txt", "notes.txt"},
        {2, "Default", "Default.txt"}, {3, "Default", "Default"},
    };
    for (const Case &c : cases) {
        request.filterIndex = c.filterIndex;
        request.fileName = QStringLiteral("Offered");
        EXPECT_EQ(typeInSaveDialog(request, QString::fromLatin1(c.typed)), d.file(QString::fromLatin1(c.chosen)))
            << c.typed << " with filter " << c.filterIndex;
    }
    // Asked before replacing: the existing file, found by its extension.
    request.filterIndex = 1;
    request.flags = cdlOFNOverwritePrompt;
    int asked = 0;
    EXPECT_EQ(typeInSaveDialog(request, QStringLiteral("Default"), &asked), d.file(QStringLiteral("Default.bk")));
    EXPECT_EQ(asked, 1);
    asked = 0;
    EXPECT_EQ(typeInSaveDialog(request, QStringLiteral("Other"), &asked), d.file(QStringLiteral("Other.BK")));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(d.read("Default.bk"), QByteArray("kept"));
}

TEST(QtDialogs, FilterExtensionOfEachEntry)
{
    const QString filter = QStringLiteral("Books (*.BK)|*.bk;*.bk_|All (*.*)|*.*|Any|*|Odd|*.b?|None|");
    EXPECT_EQ(filterExtension(filter, 1), QStringLiteral("bk"));
    for (int i : {2, 3, 4, 5, 6})
        EXPECT_EQ(filterExtension(filter, i), QString()) << i;
    EXPECT_EQ(withFilterExtension(QStringLiteral("/x/name"), filter, 1), QStringLiteral("/x/name.bk"));
    EXPECT_EQ(withFilterExtension(QStringLiteral("/x/name."), filter, 1), QStringLiteral("/x/name."));
    EXPECT_EQ(withFilterExtension(QStringLiteral("/x.d/name"), filter, 1), QStringLiteral("/x.d/name.bk"));
}
