// The key window from the nym book window: the "*" button and Update's
// KeyID question, over a worker played by the test that lists a ring.
#include "frm_nyms.h"
#include "keys_test_support.h"
#include "nym_book_window_fixture.h"
#include "recording_desktop.h"

#include <QComboBox>
#include <QLineEdit>

using namespace morvel;
using namespace morvel::test;

namespace {

// The fixture sets a work folder, a PGP command and a played worker on top of the nym book window
// fixture. The key window then fills its list from KeyRing.tmp without any real program being
// started.
class NymBookKeyPick : public NymBookWindowTest {
protected:
    void SetUp() override
    {
        NymBookWindowTest::SetUp();
        SharedState &s = shared();
        s.Settings[SetWorkPath] = work.path();
        s.Settings[SetPGPCommand] = QStringLiteral("pgp +armorlines=0");
        s.Settings[SetWipeCommand] = QStringLiteral("del");
        // The waiter is installed for DOS sessions here and removed in TearDown, so no later test
        // inherits it.
        setDOSSessionWaiter(&waiter);
        // The played worker prints a listing of two keys and leaves its marker.
        desk.onStart = [this](const StartRequest &r) {
            work.write(QStringLiteral("KeyRing.tmp"),
                       "Type bits/keyID    Date       User ID\n"
                       "pub  2048/1A2B3C4D 2026/12/01 Nym <nym@example.org>\n"
                       "pub  3072/DEADBEEF 2025/01/31 Other <other@example.org>\n"
                       "2 matching keys found.\n");
            // The empty marker file is named from characters 1 to 8 of the session's standard
            // input, with ".TAG" added, and is created in the shared folder.
            QFile(folder.file(QString::fromUtf8(r.standardInput).mid(1, 8) + QStringLiteral(".TAG")))
                .open(QIODevice::WriteOnly);
        };
    }
    void TearDown() override
    {
        // Both windows are unloaded before the waiter is cleared and the base fixture tears down.
        KeysWindow::unload();
        NymsWindow::unload();
        setDOSSessionWaiter(nullptr);
        NymBookWindowTest::TearDown();
    }
    TempFolder work;
    PollingWaiter waiter;
    RecordingDesktop desk;
    KeyPicker picker;
};

} // namespace

TEST_F(NymBookKeyPick, TheStarButtonPutsThePickedKeyIdIntoTheUserIdBox)
{
    frmNBook0 &w = open();
    w.cboFrom->setEditText(QStringLiteral("nym@example.org"));
    w.txtUserID->setText(QStringLiteral("typed"));
    QString selected;
    // picker.then runs once the key window opens. It records the key offered in cboID and presses
    // OK.
    picker.then([&](frmKeys &k) {
        selected = k.cboID->currentText(); // the account's key, offered by its address
        k.cmdOK_Click(0);
    });
    w.cmdFindKey_Click();
    EXPECT_EQ(picker.titles, QStringList{"Select Nym Account Key"});
    // The key offered is the one listed for the address in cboFrom, not the typed text or the
    // first key.
    EXPECT_TRUE(selected.startsWith(QStringLiteral("0x1A2B3C4D"))) << selected.toStdString();
    EXPECT_EQ(w.txtUserID->text(), QStringLiteral("0x1A2B3C4D"));

    // After a cancel, the box keeps the key picked before.
    picker.cancel();
    w.cmdFindKey_Click();
    EXPECT_EQ(w.txtUserID->text(), QStringLiteral("0x1A2B3C4D"));
}

TEST_F(NymBookKeyPick, UpdateAsksForTheKeyIdAndRecordsThePickedOne)
{
    frmNBook0 &w = open();
    windowLinks().registerWindow(WindowKind::NymRegistry, defaultInstanceAccess<NymsWindow>());
    w.cboFrom->setEditText(QStringLiteral("nym@example.org"));
    w.txtUserID->setText(QStringLiteral("Nym <nym@example.org>"));
    // Update asks for the passphrase first and then shows the KeyID box. Answering Yes opens the
    // picker, which chooses the key listed for Other.
    scriptedDialogs().expectInputBox(QStringLiteral("Secret Key Passphrase"), QStringLiteral("0123456789"));
    scriptedDialogs().expectMsgBox(QStringLiteral("KeyID Recommended"), vbYes);
    picker.select({QStringLiteral("Other")});
    w.cmdUpdate_click();
    // In row 0 of NymTable, column 0 holds the address and column 2 holds the picked key.
    EXPECT_EQ(shared().NymTable[0][0], QStringLiteral("nym@example.org"));
    EXPECT_EQ(picker.titles, QStringList{"Select Nym Account Key"});
    EXPECT_EQ(shared().NymTable[0][2], QStringLiteral("0xDEADBEEF"));
    EXPECT_EQ(w.txtUserID->text(), QStringLiteral("0xDEADBEEF"));
}

TEST_F(NymBookKeyPick, MakeKeyHandsNoRegistryPassphraseToItsSession)
{
    shared().NymTable[0] = {QStringLiteral("nym@example.org"), QStringLiteral("secret key pass"),
                            QStringLiteral("0x1A2B3C4D"), QString(), QStringLiteral("True"), QStringLiteral("False"),
                            QStringLiteral("False")};
    // A hop phrase is stored for the same address, so a second secret could leak.
    shared().NymConvPass[0][0] = QStringLiteral("---block = nym@example.org\r\nhop phrase\r\n---endblock\r\n");
    frmNBook0 &w = open();
    w.mnuMakeKey->trigger();
    ASSERT_EQ(desk.started.size(), 1);
    const StartRequest &r = desk.started.first();
    // Arguments, standard input and environment are joined, so a secret is found wherever the
    // session would receive it.
    const QByteArray everything = r.arguments.join(u' ').toUtf8() + r.standardInput + r.environment.join(u' ').toUtf8();
    EXPECT_TRUE(everything.contains("-kg")) << everything.constData();
    // Neither the registry passphrase nor the stored hop phrase may appear.
    for (const char *secret : {"secret key pass", "hop phrase"})
        EXPECT_FALSE(everything.contains(secret)) << secret;
}
