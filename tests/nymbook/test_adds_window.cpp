// The address list window on the shared address table: loading, Update
// with its broadcast and warning, Cancel, position and layout, and a list
// that goes through the user profile and back.
#include "form.h"
#include "frm_adds.h"
#include "linked_windows_double.h"
#include "scripted_dialogs.h"
#include "shared_state.h"
#include "temp_folder.h"
#include "user_profile_reader.h"
#include "user_profile_writer.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>

using namespace morvel;
using namespace morvel::test;

namespace {

class AddsWindowTest : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().UserDataPath = QStringLiteral("/Home/User.MRV");
        shared().AddressList[0] = QStringLiteral("a@x");
        shared().AddressList[1] = QString();
        shared().AddressList[2] = QStringLiteral("b@x");
        shared().AddressList[3] = AddressListEnd;
        shared().AddressList[4] = QStringLiteral("after.end@x");
    }
    void TearDown() override
    {
        AddsWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        DialogTest::TearDown();
    }
    static QStringList stored()
    {
        QStringList out;
        for (const QString &e : shared().AddressList) {
            if (e == AddressListEnd)
                break;
            out << e;
        }
        return out;
    }
};

TEST_F(AddsWindowTest, LoadCancelAndUpdate)
{
    shared().Settings[16] = QStringLiteral("2");
    shared().PosAddr = {1500, 1200, 6000, 4500}; // the place it keeps: no change of its own
    frmAdds &w = AddsWindow::get();
    EXPECT_EQ(w.windowTitle(), "Addresses [/Home/User.MRV]");
    EXPECT_EQ(w.txtAdds->toPlainText(), "a@x\n\nb@x\n");
    EXPECT_EQ(w.txtAdds->font().pointSizeF(), 10.0);
    EXPECT_TRUE(QFontInfo(w.txtAdds->font()).fixedPitch());

    // Cancel keeps the table, and the next opening loads from it again.
    w.txtAdds->setPlainText("typed@x");
    w.cmdCancel->click();
    EXPECT_FALSE(AddsWindow::isLoaded());
    EXPECT_EQ(stored(), (QStringList{"a@x", "", "b@x"}));
    EXPECT_FALSE(shared().UserDataChanged);
    frmAdds &again = AddsWindow::get();
    EXPECT_EQ(again.txtAdds->toPlainText(), "a@x\n\nb@x\n");

    // Update stores, hides, and a later show keeps the text as typed.
    again.show();
    again.txtAdds->setPlainText("c@x\n\n  d@x\n");
    again.cmdUpdate->click();
    EXPECT_EQ(stored(), (QStringList{"c@x", "", "  d@x"}));
    EXPECT_TRUE(shared().UserDataChanged);
    EXPECT_TRUE(AddsWindow::isLoaded());
    EXPECT_FALSE(again.isVisible());
    shared().AddressList[0] = QStringLiteral("changed@x");
    AddsWindow::get().showRestored();
    EXPECT_EQ(&AddsWindow::get(), &again);
    EXPECT_EQ(again.txtAdds->toPlainText(), "c@x\n\n  d@x\n");
}

TEST_F(AddsWindowTest, WarnsOnlyWhenLinesAreDropped)
{
    frmAdds &w = AddsWindow::get();
    QString thousand;
    for (int i = 1; i <= 1000; ++i)
        thousand += QStringLiteral("a%1@x\n").arg(i);
    w.txtAdds->setPlainText(thousand);
    w.cmdUpdate->click(); // exactly 1000: no box (an unexpected box fails)
    EXPECT_EQ(stored().size(), 1000);
    EXPECT_TRUE(scriptedDialogs().shown().isEmpty());

    scriptedDialogs().expectMsgBox("Too many addresses.", vbOK);
    w.txtAdds->setPlainText(thousand + "a1001@x");
    w.cmdUpdate->click();
    ASSERT_EQ(scriptedDialogs().shown().size(), 1);
    EXPECT_EQ(scriptedDialogs().last().title, "Update Warning");
    EXPECT_EQ(stored().size(), 1000);
    EXPECT_EQ(shared().AddressList[999], "a1000@x");
    EXPECT_EQ(shared().AddressList[1000], AddressListEnd);

    w.txtAdds->setPlainText(QString());
    w.cmdUpdate->click();
    EXPECT_EQ(shared().AddressList[0], AddressListEnd);
}

TEST_F(AddsWindowTest, UpdateTellsTheOpenBookWindows)
{
    LinkedWindowDoubles doubles{{WindowKind::MessageBook0, "m0"}, {WindowKind::MessageBook1, "m1"},
                                {WindowKind::NymBook0, "n0"}};
    doubles[WindowKind::MessageBook0].channel = "remailer";
    doubles[WindowKind::NymBook0].channel = "from@x";
    doubles[WindowKind::MessageBook1].isLoaded = false;
    shared().BookPaths[0] = "/b/m0.mbk";
    shared().BookPaths[1] = "/b/m1.mbk"; // set, but its window is closed
    shared().NymBookPaths[0] = "/b/n.nbk";
    AddsWindow::get().cmdUpdate->click();
    EXPECT_EQ(doubles[WindowKind::MessageBook0].channelLog, QStringList{PartMarker + "Aremailer"});
    EXPECT_EQ(doubles[WindowKind::NymBook0].channelLog, QStringList{PartMarker + "Afrom@x"});
    EXPECT_FALSE(doubles[WindowKind::MessageBook1].isLoaded);
    EXPECT_TRUE(doubles[WindowKind::MessageBook1].channelLog.isEmpty());

    // Without a book path no command goes out, even to a loaded window.
    shared().BookPaths[0].clear();
    AddsWindow::get().cmdUpdate->click();
    EXPECT_EQ(doubles[WindowKind::MessageBook0].channelLog.size(), 1);
}

TEST_F(AddsWindowTest, PositionAndLayout)
{
    windowLinks().registerWindow(WindowKind::Addresses, defaultInstanceAccess<AddsWindow>());
    shared().PosAddr = {1500, 1200, 6000, 4500};
    frmAdds &w = AddsWindow::get();
    w.show();
    QCoreApplication::processEvents();
    const QRect outer = w.geometryTwips();
    EXPECT_EQ(outer.topLeft(), QPoint(1500, 1200));
    // The layout's outer size is the client area in the design frame.
    const int width = toTwips(w.width()) + 120, height = toTwips(w.height()) + 195;
    EXPECT_EQ(w.txtAdds->height(), toPixels(height - 888));
    EXPECT_EQ(w.txtAdds->width(), toPixels(width - 264));
    const int button = static_cast<int>(std::lround(width * 0.4));
    EXPECT_EQ(w.cmdUpdate->width(), toPixels(button));
    EXPECT_EQ(w.cmdCancel->x(), toPixels(120 + button + 150));
    EXPECT_EQ(w.cmdUpdate->y(), toPixels(180 + height - 888 + 48));

    // At its least size, at sizes asked below it and at other heights and
    // widths, the box and both buttons lie inside the window.
    for (const QSize size : {QSize(1, 1), w.minimumSize(), QSize(w.minimumWidth(), 700), QSize(900, w.minimumHeight()),
                             QSize(420, 333), QSize(360, 361)}) {
        w.resize(size);
        QCoreApplication::processEvents();
        for (const QWidget *c : {static_cast<QWidget *>(w.txtAdds), static_cast<QWidget *>(w.cmdUpdate),
                                 static_cast<QWidget *>(w.cmdCancel)})
            EXPECT_TRUE(w.rect().contains(c->geometry())) << size.width() << "x" << size.height();
        EXPECT_GE(w.txtAdds->height(), toPixels(100));
        EXPECT_GE(w.txtAdds->width(), toPixels(100));
    }

    // Unloading through the window links (as loading user data does)
    // saves the normal-state position.
    w.resize(toPixels(7500), toPixels(5250));
    QCoreApplication::processEvents();
    const QRect saved = w.geometryTwips();
    windowLinks().unload(WindowKind::Addresses);
    EXPECT_FALSE(AddsWindow::isLoaded());
    EXPECT_EQ(shared().PosAddr, (std::array<qint32, 4>{saved.x(), saved.y(), saved.width(), saved.height()}));

    // A maximised window leaves the saved position alone.
    frmAdds &big = AddsWindow::get();
    big.showMaximized();
    QCoreApplication::processEvents();
    big.cmdUpdate->click();
    EXPECT_EQ(shared().PosAddr[2], saved.width());
}

TEST_F(AddsWindowTest, ListSurvivesTheUserProfile)
{
    frmAdds &w = AddsWindow::get();
    w.txtAdds->setPlainText("one@x\r\n\r\nthree@x\n");
    w.cmdUpdate->click();
    TempFolder d;
    ASSERT_TRUE(writeUserProfile(d.file("User.MRV"), shared(), {0, 0, 0, 0}));
    SharedState back;
    MainWindowPart part;
    ASSERT_EQ(readUserProfile(d.file("User.MRV"), back, part).status, ProfileReadResult::Status::Read);
    QStringList read;
    for (const QString &e : back.AddressList) {
        if (e == AddressListEnd)
            break;
        read << e;
    }
    EXPECT_EQ(read, (QStringList{"one@x", "", "three@x"}));
}

} // namespace
