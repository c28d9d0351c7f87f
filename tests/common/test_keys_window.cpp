// The key window over a worker played by the test: listing a ring, the
// stored listing and when it is read again, picking keys, the history, and
// the failures of a listing.
#include "frm_keys.h"
#include "key_listing.h"
#include "keys_test_support.h"
#include "recording_desktop.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTest>

using namespace morvel;
using morvel::test::scriptedDialogs;

namespace {

class KeysWindowTest : public morvel::test::KeysUiTest {
protected:
    void SetUp() override
    {
        startKeysSession(program.path(), QStringLiteral("del"));
        ring = work.write(QStringLiteral("pubring.kbx"), "ring");
        desk.onStart = [this](const StartRequest &r) { playWorker(r); };
    }

    // The worker: records the command, writes the listing PGP would print
    // and creates the marker.
    void playWorker(const StartRequest &r)
    {
        const QString text = QString::fromUtf8(r.standardInput);
        commands << text.mid(9);
        if (listing)
            work.write(QStringLiteral("KeyRing.tmp"), listing->join(u'\n').toUtf8() + '\n');
        leaveMarker(program, r);
    }

    QStringList listingOf(const QString &ringName) const
    {
        return {
            QStringLiteral("Key ring: '%1'").arg(ringName),
            QStringLiteral("Type bits/keyID    Date       User ID"),
            QStringLiteral("pub  2048/1A2B3C4D 2026/12/01 Alice Example <alice@example.org>"),
            QStringLiteral("                              Alice at work <alice@work.example>"),
            QStringLiteral("pub  3072/DEADBEEF 2025/01/31 -o /tmp/x"),
            QStringLiteral("pub  1024/0BADF00D 2020/06/15 \"; rm -rf"),
            QStringLiteral("3 matching keys found."),
        };
    }

    void touchRing(int seconds)
    {
        QFile f(ring);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QFileInfo(ring).lastModified().addSecs(seconds), QFileDevice::FileModificationTime));
    }

    morvel::test::TempFolder program;
    QString ring;
    morvel::test::RecordingDesktop desk;
    std::optional<QStringList> listing;
    QStringList commands;
};

} // namespace

TEST_F(KeysWindowTest, ListsTheDefaultRingAndKeepsTheListingUntilTheRingChanges)
{
    listing = listingOf(ring);
    picker.select({QStringLiteral("-o /tmp/x")});
    EXPECT_EQ(PickKey(QStringLiteral("Select Recipient's Keys"), {}), QStringLiteral("0xDEADBEEF   \"-o /tmp/x\""));
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0], QStringLiteral("pgp +verbose=1 -kv > ") + work.path() + QStringLiteral("/KeyRing.tmp"));
    EXPECT_EQ(waiter.tasks, QStringList{QStringLiteral("PGP: Reading Keyring ")});

    const SharedState &s = shared();
    EXPECT_EQ(s.KeyLineCount, 3);
    EXPECT_EQ(s.KeyLines.size(), 1001);
    EXPECT_EQ(s.KeyRingName, ring);
    EXPECT_EQ(s.KeyListDate, QFileInfo(ring).lastModified());
    EXPECT_TRUE(s.UserDataChanged);
    EXPECT_FALSE(work.exists(QStringLiteral("KeyRing.tmp")));
    frmKeys &keys = KeysWindow::get();
    EXPECT_EQ(keys.lblKeys->text(), QStringLiteral("Keyring: ") + ring + QStringLiteral("   3 keys found."));
    // Entries start at the user-id column; Details shows whole lines.
    ASSERT_EQ(keys.lstKeys->count(), 3);
    EXPECT_EQ(keys.lstKeys->item(2)->text(), QStringLiteral("\"; rm -rf"));
    keys.chkDetails->setChecked(true);
    EXPECT_EQ(keys.lstKeys->item(2)->text(), s.KeyLines[2]);
    keys.chkDetails->setChecked(false);

    // Shown again with the ring unchanged: the stored lines, no PGP run.
    picker.select({QStringLiteral("Alice")});
    EXPECT_EQ(PickKey(QStringLiteral("Select Key For Signature"), {}),
              QStringLiteral("0x1A2B3C4D   \"Alice Example <alice@example.org>\""));
    EXPECT_EQ(commands.size(), 1);

    // The ring file changed: listed again.
    touchRing(10);
    picker.cancel();
    EXPECT_EQ(PickKey(QStringLiteral("Select Key For Signature"), {}), QString());
    EXPECT_EQ(commands.size(), 2);
    EXPECT_EQ(s.KeyListDate, QFileInfo(ring).lastModified());

    // The ring file vanished: listed again (and now the listing names a
    // ring that does not exist, so it is not kept as the default ring).
    QFile::remove(ring);
    picker.cancel();
    PickKey(QStringLiteral("Select Key For Signature"), {});
    EXPECT_EQ(commands.size(), 3);
    EXPECT_EQ(s.KeyRingName, QString());
}

TEST_F(KeysWindowTest, PicksSeveralKeysAndTheDefaultKey)
{
    listing = listingOf(ring);
    QString shownWithDefault;
    picker.then([&](frmKeys &k) {
        // The default key's address selected the entry, and the combo box shows it.
        shownWithDefault = k.cboID->currentText();
        k.cmdOK_Click(0);
    });
    EXPECT_EQ(PickKey(QStringLiteral("Select"), QStringLiteral("Alice E. <alice@example.org>")),
              QStringLiteral("0x1A2B3C4D   \"Alice Example <alice@example.org>\""));
    EXPECT_EQ(shownWithDefault, QStringLiteral("0x1A2B3C4D   \"Alice Example <alice@example.org>\""));

    picker.select({QStringLiteral("-o /tmp/x"), QStringLiteral("rm -rf")});
    const QString two = PickKey(QStringLiteral("Select"), {});
    EXPECT_EQ(two, QStringLiteral("0xDEADBEEF 0x0BADF00D   \"-o /tmp/x\" \"\"; rm -rf\""));
    EXPECT_EQ(textBeforeThreeBlanks(two), QStringLiteral("0xDEADBEEF 0x0BADF00D"));

    // A default key that no entry holds leaves the list without a selection.
    picker.then([](frmKeys &k) {
        EXPECT_TRUE(k.lstKeys->selectedItems().isEmpty());
        k.cmdOK_Click(1);
    });
    EXPECT_EQ(PickKey(QStringLiteral("Select"), QStringLiteral("nobody@example.org")), QString());
}

TEST_F(KeysWindowTest, HistoryViewOnlyAndCancel)
{
    listing = listingOf(ring);
    shared().MsgLists[9][0] = QStringLiteral("0xCAFEBABE");
    shared().MsgLists[9][1] = QStringLiteral("0x12345678");
    picker.type(QStringLiteral("0xCAFEBABE   \"Old\""));
    PickKey(QStringLiteral("Select"), {});
    frmKeys &keys = KeysWindow::get();
    EXPECT_EQ(keys.cboID->count(), 2); // its first word is already in the list

    picker.type(QStringLiteral("0x0BADF00D"));
    EXPECT_EQ(PickKey(QStringLiteral("Select"), {}), QStringLiteral("0x0BADF00D"));
    ASSERT_EQ(keys.cboID->count(), 3);
    EXPECT_EQ(keys.cboID->itemText(0), QStringLiteral("0x0BADF00D"));

    picker.then([](frmKeys &k) {
        EXPECT_FALSE(k.cmdOK[1]->isVisibleTo(&k));
        k.cmdOK_Click(0);
    });
    PickKey(QStringLiteral("View Keyring"), {});
    picker.then([](frmKeys &k) {
        EXPECT_TRUE(k.cmdOK[1]->isVisibleTo(&k));
        k.cboID->setEditText(QStringLiteral("0x1A2B3C4D"));
        int esc = 27;
        k.Form_KeyPress(esc);
    });
    EXPECT_EQ(PickKey(QStringLiteral("Select"), {}), QString());
}

// View Keyring at its first size, at its least size and wider: the ring
// label keeps its count whole ("3 keys found."), a long ring name is only
// shortened on screen, and no control reaches past the window's edges.
TEST_F(KeysWindowTest, NothingCutOffAtAnySize)
{
    listing = listingOf(ring);
    picker.then([this](frmKeys &k) {
        k.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&k));
        for (const QSize size : {k.size(), QSize(1, 1), QSize(900, 600)}) {
            k.resize(size);
            QCoreApplication::processEvents();
            EXPECT_TRUE(k.lblKeys->shownText().endsWith(QStringLiteral("   3 keys found.")))
                << k.lblKeys->shownText().toStdString();
            EXPECT_TRUE(k.lblKeys->shownText().startsWith(QStringLiteral("Keyring: ")));
            EXPECT_EQ(k.lblKeys->text(), keysLabel(ring, 3)); // read back whole by the key actions
            const QFontMetrics metrics(k.lblKeys->font());
            EXPECT_LE(metrics.horizontalAdvance(k.lblKeys->shownText()), k.lblKeys->contentsRect().width());
            for (const QWidget *c : std::initializer_list<const QWidget *>{
                     k.lstKeys, k.lblKeys, k.chkDetails, k.Label1, k.cboID, k.cmdOK[0], k.cmdRead, k.cmdOK[1]})
                EXPECT_TRUE(k.rect().contains(c->geometry())) << size.width() << "x" << size.height();
        }
        k.cmdOK_Click(0);
    });
    PickKey(QStringLiteral("View Keyring"), {});
}

TEST_F(KeysWindowTest, ListingFailures)
{
    // PGP wrote nothing.
    scriptedDialogs().expectMsgBox(QStringLiteral("Unable to read PGP keyring."), vbOK);
    picker.cancel();
    PickKey(QStringLiteral("Select"), {});
    EXPECT_EQ(shared().KeyLineCount, 0);

    // A listing without keys or ring name: marked so that the window does
    // not list by itself again.
    listing = QStringList{QStringLiteral("Key ring: '") + ring + u'\'', QStringLiteral("0 matching keys found.")};
    scriptedDialogs().expectMsgBox(QStringLiteral("No keys were found."), vbOK);
    picker.cancel();
    PickKey(QStringLiteral("Select"), {});
    EXPECT_EQ(shared().KeyRingName, NoAutoRing);
    EXPECT_EQ(KeysWindow::get().lblKeys->text(), QStringLiteral("Keyring: ???   0 keys found."));
    const int runs = static_cast<int>(commands.size());
    picker.cancel();
    PickKey(QStringLiteral("Select"), {});
    EXPECT_EQ(commands.size(), runs);

    // Another session holds the lock: Cancel leaves the list empty.
    listing = listingOf(ring);
    shared().DOSTagFile = QStringLiteral("ABCDEFGH.TAG");
    scriptedDialogs().expectMsgBox(QStringLiteral("Another DOS Session is running."), vbCancel);
    KeysWindow::get().ReadKeyring({});
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Read PGP Keyring"));
    EXPECT_EQ(commands.size(), runs);
    EXPECT_EQ(KeysWindow::get().lstKeys->count(), 0);
    shared().DOSTagFile.clear();

    // Aborted: a listing cut short is not stored.
    waiter.abortNext = true;
    work.write(QStringLiteral("KeyRing.tmp"), "Key ring: 'x'\npub  1024/AAAAAAAA 2020/01/01 partial\n");
    KeysWindow::get().ReadKeyring({});
    EXPECT_EQ(shared().KeyLineCount, 0);
    EXPECT_FALSE(work.exists(QStringLiteral("KeyRing.tmp")));
}

TEST_F(KeysWindowTest, ReadsAChosenRingAndKeepsItsName)
{
    const QString other = work.write(QStringLiteral("other.pgp"), "ring");
    listing = listingOf(other);
    KeysWindow::get();
    scriptedDialogs().expectInputBox(QStringLiteral("Enter keyring file to load:"), work.file(QStringLiteral("other")));
    KeysWindow::get().cmdRead_Click();
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0], QStringLiteral("pgp +verbose=1 -kv ") + other + QStringLiteral(" > ") + work.path() +
                               QStringLiteral("/KeyRing.tmp"));
    EXPECT_EQ(shared().KeyRingName, QString());
    EXPECT_EQ(shared().KeyLineCount, 3);
    // The label keeps naming the ring that was read.
    EXPECT_EQ(ringFromKeysLabel(KeysWindow::get().lblKeys->text()), other);

    // A ring name that would reach the worker's command interpreter as a
    // redirection is refused before any run.
    scriptedDialogs().expectInputBox(QStringLiteral("Enter keyring file to load:"), QStringLiteral("x.pgp > /tmp/y"));
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred reading PGP keyring."), vbOK);
    KeysWindow::get().cmdRead_Click();
    EXPECT_EQ(commands.size(), 1);
}
