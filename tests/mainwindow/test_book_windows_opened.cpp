// Opening books from the main window into the real message book windows:
// the first book goes to window 0, a double click hands the next one over
// through "R" and the window takes it at once, Open uses window 1, and the
// Window menu follows both.
#include "book_file.h"
#include "book_sample.h"
#include "frm_main.h"
#include "frm_mbook.h"
#include "program_run.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace morvel;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

class BookWindowsOpenedTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        SharedState &s = shared();
        s.ProgramDir = d.path();
        putDefaults(DefaultsFor::LoadUserData);
        s.AppVersion = QStringLiteral("1.3.6");
        s.Settings[SetBooksFolder] = d.path();
        // Exit writes the profile when a window's place changed.
        s.UserDataPath = d.file(QStringLiteral("User.MRV"));
        s.PosMBook[1] = {300, 450, 9000, 7500};
        windowLinks().registerWindow(WindowKind::MessageBook0, defaultInstanceAccess<frmMBook0>());
        windowLinks().registerWindow(WindowKind::MessageBook1, defaultInstanceAccess<frmMBook1>());
    }
    void TearDown() override
    {
        frmMBook0::unload();
        frmMBook1::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        DialogTest::TearDown();
    }
    QString writeBook(const QString &name)
    {
        MessageBook b = test::sampleBook();
        b.mix = false; // no Mixmaster list needed
        return d.write(name, formatBook(b, QStringLiteral("1.3.6"), QDate(2026, 12, 12)));
    }
    // The first activation runs once the shown window gets its turn.
    static void settle() { QApplication::processEvents(); }

    TempFolder d;
    frmMain main;
};

} // namespace

TEST_F(BookWindowsOpenedTest, DoubleClickReloadsWindowZeroAndOpenUsesWindowOne)
{
    const QString first = writeBook(QStringLiteral("First.bk"));
    const QString second = writeBook(QStringLiteral("Second.bk"));
    const QString third = writeBook(QStringLiteral("Third.bk"));

    main.OpenBookFile(first, false);
    settle();
    ASSERT_TRUE(frmMBook0::isLoaded());
    EXPECT_EQ(frmMBook0::get().windowTitle(), QStringLiteral("First - Message Book"));
    EXPECT_EQ(shared().BookPaths[0], first);
    EXPECT_TRUE(main.mnuMBooksArray[0]->isVisible());

    main.OpenBookFile(second, false);
    EXPECT_EQ(shared().BookPaths[0], second);
    EXPECT_TRUE(shared().BookPaths[5].isEmpty());
    EXPECT_EQ(frmMBook0::get().windowTitle(), QStringLiteral("Second - Message Book"));
    EXPECT_FALSE(frmMBook0::get().cboRemailer->currentText().startsWith(PartMarker));
    EXPECT_FALSE(frmMBook1::isLoaded());

    main.OpenBookFile(third, true);
    settle();
    ASSERT_TRUE(frmMBook1::isLoaded());
    EXPECT_EQ(shared().BookPaths[1], third);
    EXPECT_EQ(frmMBook1::get().windowTitle(), QStringLiteral("Third - Message Book"));
    EXPECT_EQ(frmMBook1::get().geometryTwips().topLeft(), QPoint(300, 450));
    EXPECT_TRUE(main.mnuMBooksArray[1]->isVisible());

    scriptedDialogs().expectMsgBox(QStringLiteral("Too Many Message Windows"), vbOK);
    main.OpenBookFile(first, true);

    // Closing a window hides its entry and frees its slot for the next Open.
    frmMBook1::unload();
    EXPECT_FALSE(main.mnuMBooksArray[1]->isVisible());
    EXPECT_TRUE(shared().BookPaths[1].isEmpty());
}

// Text typed into a book and not saved is not dropped on Exit, whatever the
// book options say: the book asks, and Yes writes it into the book file.
TEST_F(BookWindowsOpenedTest, ExitAsksAboutTypedTextAndYesKeepsIt)
{
    setEndProgramHandler([] {});
    shared().Options[5] = QStringLiteral("0"); // "Confirm Clear Book" off
    const QString path = writeBook(QStringLiteral("First.bk"));
    main.OpenBookFile(path, false);
    settle();
    frmMBook &w = frmMBook0::get();
    w.show();
    settle();
    w.txtMessage->setFocus();
    QTest::keyClicks(w.txtMessage, QStringLiteral("typed and not saved"));
    ASSERT_TRUE(w.txtMessage->Text().contains(QStringLiteral("typed and not saved")));

    // The main window that ends goes away with the program: one of its own.
    auto *ending = new frmMain;
    // Cancel keeps the program and the window.
    scriptedDialogs().expectMsgBox(QStringLiteral("Save book before closing?"), vbCancel);
    QTest::mouseClick(ending->cmdExit, Qt::LeftButton);
    EXPECT_FALSE(ending->isUnloaded());
    EXPECT_TRUE(frmMBook0::isLoaded());

    scriptedDialogs().expectMsgBox(QStringLiteral("Save book before closing?"), vbYes);
    QTest::mouseClick(ending->cmdExit, Qt::LeftButton);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Save Changes to First.bk ?"));
    EXPECT_TRUE(ending->isUnloaded());
    EXPECT_FALSE(frmMBook0::isLoaded());
    QFile book(path);
    ASSERT_TRUE(book.open(QIODevice::ReadOnly));
    EXPECT_TRUE(book.readAll().contains("typed and not saved"));
    setEndProgramHandler({});
}

// A new installation: the profile the program folder is shipped with offers
// the per-hop option names, and chain Clear leaves the first of each list.
TEST_F(BookWindowsOpenedTest, ANewInstallationOffersTheHopOptionsAndClearKeepsTheFirst)
{
    QFile::copy(QStringLiteral(MORVEL_SHIPPED_PROFILE), d.file(QStringLiteral("User.MRV")));
    ASSERT_TRUE(main.ReadUserData(d.file(QStringLiteral("User.MRV"))));
    EXPECT_TRUE(main.BrandNewFile);
    main.OpenBookFile(writeBook(QStringLiteral("First.bk")), false);
    settle();
    ASSERT_TRUE(frmMBook0::isLoaded());
    frmMBook &w = frmMBook0::get();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const auto choices = [](QComboBox *box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    EXPECT_EQ(choices(w.cboRemHead[0]), (QStringList{"Latent-Time:", "Cutmarks:", "CC:"}));
    EXPECT_EQ(choices(w.cboRemHead[1]), (QStringList{"Cutmarks:", "Latent-Time:", "CC:"}));
    EXPECT_TRUE(choices(w.cboRemHeadVal[0]).contains(QStringLiteral("+2:00r")));
    EXPECT_TRUE(choices(w.cboRemHeadVal[1]).contains(QStringLiteral("--")));
    w.cboRemHead[0]->setEditText(QStringLiteral("CC:"));
    w.cboRemHead[1]->setEditText(QString());
    QTest::mouseClick(w.cmdRemailerClear, Qt::LeftButton);
    EXPECT_EQ(w.cboRemHead[0]->currentText(), QStringLiteral("Latent-Time:"));
    EXPECT_EQ(w.cboRemHead[1]->currentText(), QStringLiteral("Cutmarks:"));
    EXPECT_TRUE(w.cboRemHeadVal[0]->currentText().isEmpty());
}
