// The nym book window's registry commands: Update into the shared registry
// (through the real registry window), the passphrase texts on the
// clipboard, and the DEC.INI export's refusals.
#include "frm_nyms.h"
#include "nym_book_window_fixture.h"
#include "clock.h"
#include "passphrase_sets.h"
#include "recording_desktop.h"

#include <QAction>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace morvel;
using namespace morvel::test;

namespace {

class NymBookRegistryTest : public NymBookWindowTest {
protected:
    void SetUp() override
    {
        NymBookWindowTest::SetUp();
        // The fixed clock supplies the "03-Mar-25 14:05" stamp in the header line of Set, so the
        // expected passphrase set can be compared exactly.
        setFixedNow(QDateTime(QDate(2025, 3, 3), QTime(14, 5)));
    }
    void TearDown() override
    {
        // Unloading the registry window here keeps the frmNyms that Update created from carrying
        // its list into the next test; the fixed clock is cleared before the base teardown.
        NymsWindow::unload();
        setFixedNow({});
        NymBookWindowTest::TearDown();
    }
    frmNBook0 &book()
    {
        frmNBook0 &w = open();
        // Update reaches the registry through the window links, so the registry window kind is
        // registered before any command runs.
        windowLinks().registerWindow(WindowKind::NymRegistry, defaultInstanceAccess<NymsWindow>());
        w.cboFrom->setEditText("nym@example.org");
        w.txtUserID->setText("0xABCD");
        // Blocks 2 and 3 are marked active; block 2 has two hops and block 3 has one, which gives
        // "3 passphrases in 2 reply blocks". The text after the hop's ";" is not part of the
        // passphrase: Set holds "one", not the latency suffix.
        w.BlockFields[2][0] = "1";
        w.BlockChains[2][0] = "r1" + EncryptKeyOption + "one     ;Latency: 0:00";
        w.BlockChains[2][1] = "r2" + EncryptKeyOption + "two";
        w.BlockFields[3][0] = "1";
        w.BlockChains[3][0] = "r3" + EncryptKeyOption + "three";
        return w;
    }
    RecordingDesktop desk;
};

// The expected set has a header with the address, the book name and the fixed time. Block 2's
// phrases follow last hop first (two, then one), then a second ---block with block 3's phrase.
const QString Set = QStringLiteral("---block = nym@example.org (Blank.nbk) 03-Mar-25 14:05\r\ntwo\r\none\r\n"
                                   "---block\r\nthree\r\n---endblock\r\n");

TEST_F(NymBookRegistryTest, UpdateRecordsANewAccountAndTellsTheRegistryWindow)
{
    frmNBook0 &w = book();
    // Update asks for the secret key passphrase, and the check below requires that input box to be
    // a password box.
    scriptedDialogs().expectInputBox("Secret Key Passphrase", QString("0123456789a"));
    // The flag is cleared first, so the later EXPECT_TRUE proves that Update set it.
    shared().UserDataChanged = false;
    w.cmdUpdate_click();
    EXPECT_TRUE(scriptedDialogs().shown().first().password);
    // The row's seven columns: address, key passphrase, user ID, full book path, then three flags
    // as "False", "False", "True".
    EXPECT_EQ(shared().NymTable[0],
              (std::array<QString, 7>{"nym@example.org", "0123456789a", "0xABCD", books("Blank.nbk"), "False", "False",
                                      "True"}));
    EXPECT_EQ(shared().NymConvPass[0][0], Set);
    EXPECT_EQ(w.statusText(), "Nym Accounts Registry updated.     3 passphrases in 2 reply blocks");
    EXPECT_TRUE(shared().UserDataChanged);
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
    EXPECT_TRUE(w.mnuUpdateNyms->isEnabled());
    // Update creates the registry window but does not show it; its list already holds the new
    // account.
    frmNyms *nyms = NymsWindow::peek();
    ASSERT_NE(nyms, nullptr);
    EXPECT_FALSE(nyms->isVisible());
    ASSERT_EQ(nyms->lstNyms->count(), 1);
    EXPECT_EQ(nyms->lstNyms->item(0)->text(), "nym@example.org");

    // Again, with the same passphrases: no question at all.
    w.cmdUpdate_click();
    // The second Update has no input box scripted, so it must ask nothing, and no second set may
    // be added beside the first.
    EXPECT_EQ(shared().NymConvPass[0][1], "");
}

TEST_F(NymBookRegistryTest, RefusalsLeaveTheRegistry)
{
    frmNBook0 &w = book();
    // With an empty From, both Update and the DEC.INI export refuse with a message box before
    // touching anything.
    w.cboFrom->setEditText("");
    scriptedDialogs().expectMsgBox("You must specify an account address.", vbOK);
    w.mnuUpdateNyms_Click();
    scriptedDialogs().expectMsgBox("Update DEC.INI Error", vbOK);
    w.mnuDECINI_Click();

    w.cboFrom->setEditText("nym@example.org");
    // Now that there is an address, the export looks the account up in the registry, which is
    // still empty.
    scriptedDialogs().expectMsgBox("Account nym@example.org not found in registry.", vbOK);
    w.mnuDECINI_Click();

    // Rows 0 to 200 all hold other accounts, so Update finds no row for a new account. The table
    // must stay equal to its copy, and the command stays enabled.
    for (int r = 0; r < 201; ++r)
        shared().NymTable[r][0] = QString("a%1").arg(r);
    const auto before = shared().NymTable;
    scriptedDialogs().expectMsgBox("No space left in registry.", vbOK);
    w.mnuUpdateNyms_Click();
    EXPECT_EQ(shared().NymTable, before);
    EXPECT_TRUE(w.cmdUpdate->isEnabled());
}

TEST_F(NymBookRegistryTest, CopyPassphrases)
{
    frmNBook0 &w = book();
    w.mnuCopyPass_Click();
    // The plain copy lists each block's phrases, each block ending with an empty line. The "C"
    // copy gives exactly the registry's set text.
    EXPECT_EQ(desk.clipboard, "two\r\none\r\n\r\nthree\r\n\r\n");
    w.mnuCopyCPass_Click();
    EXPECT_EQ(desk.clipboard, Set);
    EXPECT_EQ(w.statusText(), "3 passphrases in 2 reply blocks");
}

// Export from the registry window: the row Update made replaces this nym's
// entry and sets in DEC.INI; another nym's key entry and sets stay as they
// were, byte for byte.
TEST_F(NymBookRegistryTest, ExportRewritesDecIniWithTheRowAndKeepsTheOtherNyms)
{
    frmNBook0 &w = book();
    scriptedDialogs().expectInputBox("Secret Key Passphrase", QString("0123456789a"));
    w.cmdUpdate_click();
    frmNyms *nyms = NymsWindow::peek();
    ASSERT_NE(nyms, nullptr);

    // Another nym's key entry and block set, which the export must keep byte for byte.
    const QByteArray other = "---keyid=0BEEF001\r\n---keypass=other key\r\n"
                             "---block = other@y.org (o.nbk)\r\nq1\r\n---endblock\r\n";
    const QString decFolder = folder.mkdir("Dec");
    folder.write("Dec/dec.ini", "; Decrypt\r\n---versn=2\r\n\r\n" + other +
                                    "---block = nym@example.org (Blank.nbk) 01-Jan-25 09:00\r\nold1\r\n---endblock\r\n");
    // NymOptions[2] names the folder that holds dec.ini. The wipe command is set because the
    // export may remove files of its own.
    shared().NymOptions[2] = decFolder;
    shared().Settings[SetWipeCommand] = "del";

    nyms->lstNyms->setCurrentRow(0);
    scriptedDialogs()
        .expectMsgBox("Update DEC.INI for nym@example.org ?", vbYes)
        .expectMsgBox("not found in DEC.INI and has been added.", vbOK);
    nyms->cmdExport_Click();
    EXPECT_EQ(scriptedDialogs().last().title, "Secret-Key Passphrase Added");

    const QByteArray ini = folder.read("Dec/dec.ini");
    EXPECT_TRUE(ini.startsWith("; Decrypt\r\n---versn=2\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains(Set.toUtf8())) << ini.constData();
    EXPECT_TRUE(ini.contains(other)) << ini.constData();
    // The key entry drops the "0x" of the user ID and stores the passphrase given in the input
    // box.
    EXPECT_TRUE(ini.contains("---KeyID=ABCD\r\n---KeyPass=0123456789a\r\n")) << ini.constData();
    EXPECT_FALSE(ini.contains("old1"));
    // Only dec.ini is left in the folder: no temporary or backup copy stays behind.
    EXPECT_EQ(QDir(decFolder).entryList(QDir::Files), QStringList{"dec.ini"});

    // The nym book window's command exports the same row.
    folder.write("Dec/dec.ini", "; Decrypt\r\n---versn=2\r\n\r\n" + other);
    scriptedDialogs()
        .expectMsgBox("Update DEC.INI for nym@example.org ?", vbYes)
        .expectMsgBox("not found in DEC.INI and has been added.", vbOK);
    w.mnuDECINI_Click();
    const QByteArray again = folder.read("Dec/dec.ini");
    EXPECT_TRUE(again.contains(Set.toUtf8())) << again.constData();
    EXPECT_TRUE(again.contains(other)) << again.constData();
}


} // namespace
