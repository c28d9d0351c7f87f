// The address list window driven by real input: typing in the list, then
// a click on Update or Cancel.
#include "frm_adds.h"
#include "linked_windows_double.h"
#include "real_input.h"
#include "scripted_dialogs.h"
#include "shared_state.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace morvel;
using namespace morvel::test;

namespace {

class AddsWindowClicks : public DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        shared().AddressList[0] = QStringLiteral("a@x");
        shared().AddressList[1] = AddressListEnd;
    }
    void TearDown() override
    {
        AddsWindow::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        DialogTest::TearDown();
    }
};

TEST_F(AddsWindowClicks, TypedAddressesAreStoredByUpdateAndDroppedByCancel)
{
    frmAdds &w = AddsWindow::get();
    ASSERT_TRUE(showForInput(w));
    click(w.txtAdds->viewport());
    QTest::keyClick(w.txtAdds, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w.txtAdds, QStringLiteral("b@x"));
    click(w.cmdUpdate);
    EXPECT_EQ(shared().AddressList[0], QStringLiteral("a@x"));
    EXPECT_EQ(shared().AddressList[1], QStringLiteral("b@x"));
    EXPECT_TRUE(shared().UserDataChanged);
    EXPECT_FALSE(w.isVisible());

    ASSERT_TRUE(showForInput(w));
    click(w.txtAdds->viewport());
    QTest::keyClicks(w.txtAdds, QStringLiteral("typed@x"));
    QTest::keyClick(w.txtAdds, Qt::Key_Return);
    click(w.cmdCancel);
    EXPECT_FALSE(AddsWindow::isLoaded());
    EXPECT_EQ(shared().AddressList[0], QStringLiteral("a@x"));
    EXPECT_EQ(shared().AddressList[1], QStringLiteral("b@x"));
}

} // namespace
