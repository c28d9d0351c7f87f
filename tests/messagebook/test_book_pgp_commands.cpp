// The book window's PGP commands: every entry of the PGP menus runs its one
// operation (seen in the title of the DOS session it starts, over a worker
// played by the test), the Encrypt and Sign buttons with their first and
// second press, Paste Key cancelled or finding no key, and Paste Key end to
// end through the real launchers, pgp and gpg.
#include "frm_keys.h"
#include "frm_mbook.h"
#include "run_fixture.h"
#include "gpg_home.h"
#include "keys_test_support.h"
#include "pgp_front_end.h"
#include "pgp_menu.h"
#include "real_programs_desktop.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

#include <QApplication>
#include <sys/stat.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// A book window beside the key window's session.
class BookKeysTest : public KeysUiTest {
protected:
    void openBookWindow(const QString &programDir, const QString &wipeCommand)
    {
        startKeysSession(programDir, wipeCommand);
        SharedState &s = shared();
        s.AppVersion = QStringLiteral("1.3.6");
        s.Settings[SetBooksFolder] = books.path();
        s.Options[25] = QStringLiteral(">");
        windowLinks().clear();
        windowLinks().setMainWindow(&main);
        windowLinks().registerWindow(WindowKind::MessageBook0, defaultInstanceAccess<frmMBook0>());
        w = &frmMBook0::get();
        w->setFormTag(QStringLiteral("0"));
        w->Form_Activate();
    }
    void TearDown() override
    {
        frmMBook0::unload();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        windowLinks().clear();
        KeysUiTest::TearDown();
    }
    TempFolder books;
    RunMainDouble main;
    frmMBook *w = nullptr;
};

class BookPgpTest : public BookKeysTest {
protected:
    void SetUp() override
    {
        desk.onStart = [this](const StartRequest &r) {
            work.write(QStringLiteral("KeyRing.tmp"),
                       "Key ring: 'pubring'\nType bits/keyID    Date       User ID\n"
                       "pub  2048/1A2B3C4D 2026/12/01 Bob Test <bob@example.org>\n1 matching key found.\n");
            leaveMarker(program, r);
        };
        work.write(QStringLiteral("pubring.kbx"), "ring");
        openBookWindow(program.path(), QStringLiteral("del"));
    }
    QStringList operationTasks() const
    {
        QStringList t;
        for (const QString &task : waiter.tasks)
            if (!task.startsWith(QStringLiteral("PGP: Reading Keyring")))
                t << task;
        return t;
    }
    TempFolder program;
    RecordingDesktop desk;
};

} // namespace

TEST_F(BookPgpTest, EveryPgpMenuEntryRunsItsOperation)
{
    const QString source = work.write(QStringLiteral("source.txt"), "text");
    const QList<PgpMenuEntry> &entries = pgpMenuEntries();
    ASSERT_EQ(w->mnuPgp.size(), entries.size());
    ASSERT_EQ(entries.size(), 24);
    int clipboardEntries = 0;
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const PgpMenuEntry &e = entries[k];
        const QString title = *pgpOperationTitle(e.op, e.source, e.target);
        SCOPED_TRACE(title.toStdString());
        // The menu path of the entry leads to the same action.
        EXPECT_EQ(w->mnuPgp[k]->text(), e.caption);
        clipboardEntries += e.source == 0;
        waiter.tasks.clear();
        desk.setClipboardText(QStringLiteral("-----BEGIN PGP MESSAGE-----\nx\n"));
        if (e.source == 0 && e.op >= 1 && e.op <= 3)
            scriptedDialogs().expectMsgBox(QStringLiteral("Please verify clipboard contents"), vbOK);
        if (e.source == 1)
            scriptedDialogs().expectOpenFile(source, QStringLiteral("Open Source File - ") + title);
        if (e.op <= 3 && e.target != 0)
            scriptedDialogs().expectOpenFile(work.file(QStringLiteral("out.asc")),
                                             QStringLiteral("Open Destination File - ") + title);
        const int picks = e.op == 0 ? 0 : e.op == 3 ? 2 : 1; // recipients, signer, certifier
        for (int i = 0; i < picks; ++i)
            picker.type(QStringLiteral("0x1234ABCD"));
        if (e.op <= 3)
            scriptedDialogs().expectMsgBox(QStringLiteral("Output Not Found"), vbOK); // the played PGP wrote none
        w->mnuPgp[k]->trigger();
        EXPECT_EQ(operationTasks(), QStringList{QStringLiteral("PGP: ") + title});
        EXPECT_TRUE(picker.answers.isEmpty());
    }
    EXPECT_EQ(clipboardEntries, 12);
}

TEST_F(BookPgpTest, EncryptButtonsFirstAndSecondPress)
{
    w->cboTo[0]->setEditText(QStringLiteral("Bob Test <bob@example.org>"));
    w->cmdEncrypt[0]->click();
    EXPECT_EQ(w->cboEncrypt[0]->currentText(), QStringLiteral("bob@example.org"));
    // The second press opens the key list with the whole To text as default.
    picker.then([](frmKeys &k) {
        // Bob's key stands selected: the default was the whole To text.
        ASSERT_EQ(k.lstKeys->selectedItems().size(), 1);
        EXPECT_TRUE(k.lstKeys->selectedItems()[0]->text().contains(QStringLiteral("bob@example.org")));
        k.cboID->setEditText(QStringLiteral("0x1A2B3C4D"));
        k.cmdOK_Click(0);
    });
    w->cmdEncrypt[0]->click();
    EXPECT_EQ(picker.titles.value(0), QStringLiteral("Select Keys"));
    EXPECT_EQ(w->cboEncrypt[0]->currentText(), QStringLiteral("0x1A2B3C4D"));
    // The attachment takes the message's key, then asks; a cancel changes nothing.
    w->cmdEncrypt[1]->click();
    EXPECT_EQ(w->cboEncrypt[1]->currentText(), QStringLiteral("0x1A2B3C4D"));
    picker.cancel();
    w->cmdEncrypt[1]->click();
    EXPECT_EQ(w->cboEncrypt[1]->currentText(), QStringLiteral("0x1A2B3C4D"));
    // A name with blanks is quoted; the archive always asks.
    w->cboTo[0]->setEditText(QStringLiteral("Bob Test"));
    w->cmdEncrypt[0]->click();
    EXPECT_EQ(w->cboEncrypt[0]->currentText(), QStringLiteral("\"Bob Test\""));
    picker.type(QStringLiteral("0x99998888"));
    w->cmdEncrypt[2]->click();
    EXPECT_EQ(w->cboArchiveEncrypt->currentText(), QStringLiteral("0x99998888"));
    EXPECT_EQ(picker.titles.size(), 3);
}

TEST_F(BookPgpTest, SignButtonsWithARegisteredNymAndAnUnregisteredFrom)
{
    SharedState &s = shared();
    s.NymTable[0] = {"sam@nym.test", "sam@nym.test", "0xAAAABBBB"};
    w->cboFrom->setEditText(QStringLiteral("sam@nym.test"));
    w->cmdSign[0]->click();
    EXPECT_EQ(w->cboSign[0]->currentText(), QStringLiteral("0xAAAABBBB"));
    w->cmdSign[1]->click();
    EXPECT_EQ(w->cboSign[1]->currentText(), QStringLiteral("0xAAAABBBB"));
    // Second presses open the key list with the From text as default.
    picker.cancel();
    w->cmdSign[0]->click();
    EXPECT_EQ(w->cboSign[0]->currentText(), QStringLiteral("0xAAAABBBB"));
    picker.type(QStringLiteral("0x1A2B3C4D"));
    w->cmdSign[1]->click();
    EXPECT_EQ(w->cboSign[1]->currentText(), QStringLiteral("0x1A2B3C4D"));

    w->cboFrom->setEditText(QStringLiteral("someone@elsewhere.test"));
    w->cboSign[0]->setEditText(QString());
    w->cmdSign[0]->click();
    EXPECT_EQ(w->cboSign[0]->currentText(), QStringLiteral("someone@elsewhere.test"));
    EXPECT_EQ(picker.titles, QStringList({QStringLiteral("Select Keys"), QStringLiteral("Select Keys")}));
}

TEST_F(BookPgpTest, PasteKeyCancelledOrWithoutAKey)
{
    desk.setClipboardText(QStringLiteral("old text"));
    desk.otherFormats.insert(QStringLiteral("text/html"), "<i>old</i>");
    w->txtMessage->setText(QStringLiteral("body"));
    // A cancelled choice inserts nothing and shows no box.
    picker.cancel();
    w->mnuPasteKey_Click(0);
    EXPECT_EQ(w->txtMessage->Text(), QStringLiteral("body"));
    EXPECT_EQ(desk.clipboard, QStringLiteral("old text"));
    // A chosen key that PGP did not extract: "Key not found.", the clipboard put back.
    picker.select({QStringLiteral("Bob")});
    scriptedDialogs().expectMsgBox(QStringLiteral("Key not found."), vbOK);
    w->mnuPasteKey_Click(0);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Extract PGP Key Error"));
    EXPECT_EQ(w->txtMessage->Text(), QStringLiteral("body"));
    EXPECT_EQ(desk.clipboard, QStringLiteral("old text"));
    EXPECT_EQ(desk.otherFormats.value(QStringLiteral("text/html")), QByteArray("<i>old</i>"));
    // View Keyring shows the list for viewing.
    picker.cancel();
    w->mnuViewRing_Click();
    EXPECT_EQ(picker.titles.last(), QStringLiteral("View Keyring"));
}

namespace {
class BookPasteKeyEndToEnd : public BookKeysTest {
protected:
    static void SetUpTestSuite()
    {
        ::umask(077);
        home_ = new GpgHome(QStringLiteral("mrvbookkeys"));
        const ProgramRun g =
            home_->makeKeys(keyParams({.name = QStringLiteral("Dave Test"), .email = QStringLiteral("dave@example.net")}));
        ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
    }
    static void TearDownTestSuite() { delete home_; }
    void SetUp() override
    {
        qputenv("GNUPGHOME", home_->path().toUtf8());
        for (const char *name : {"PGPPATH", "PGPPASS", "PGPPASSFD", "DISPLAY"})
            qunsetenv(name);
        openBookWindow(QStringLiteral(MORVEL_PROGRAM_DIR), QStringLiteral("zapfile /3"));
    }
    static GpgHome *home_;
    RealProgramsDesktop desk;
};
GpgHome *BookPasteKeyEndToEnd::home_ = nullptr;
} // namespace

TEST_F(BookPasteKeyEndToEnd, PastesAnArmouredKeyAtTheCaretAndRestoresTheClipboard)
{
    desk.setClipboardText(QStringLiteral("old text"));
    desk.otherFormats.insert(QStringLiteral("image/png"), "\x89PNG");
    w->selectTab(2);
    w->txtMessage->setText(QStringLiteral("ab"));
    w->txtMessage->setSelStart(1);
    picker.select({QStringLiteral("Dave")});
    w->mnuPasteKey_Click(0);
    EXPECT_EQ(w->selectedTab(), 1);
    const QString text = w->txtMessage->Text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("a-----BEGIN PGP PUBLIC KEY BLOCK-----"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("-----END PGP PUBLIC KEY BLOCK-----\r\nb"))) << text.toStdString();
    EXPECT_EQ(desk.clipboard, QStringLiteral("old text"));
    EXPECT_EQ(desk.otherFormats.value(QStringLiteral("image/png")), QByteArray("\x89PNG"));
    // The pasted key is Dave's.
    const GpgHome fresh;
    const QString block = text.mid(1, text.size() - 2);
    ASSERT_EQ(fresh.run({"--import"}, block.toUtf8()).exitCode, 0);
    EXPECT_EQ(fresh.run({"--list-keys", "dave@example.net"}).exitCode, 0);
}
