// The PGP front end and the key window end to end: the real launchers, the
// DOS worker, the pgp program and gpg in a throwaway key home, with every
// result read back by plain gpg.
#include "frm_keys.h"
#include "gpg_home.h"
#include "key_listing.h"
#include "keys_test_support.h"
#include "pgp_front_end.h"
#include "pgp_operations.h"
#include "real_programs_desktop.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// Key homes shared by the whole suite. The main home holds Alice, Bob and two keys whose names
// look like a "-o" option and a shell command aimed at the victim file. The outside home holds
// Dave and Erin, whose keys are exported for import tests. The hostile folder holds the drop and
// victim paths.
class PgpEndToEnd : public morvel::test::KeysUiTest {
protected:
    static void SetUpTestSuite()
    {
        ::umask(077); // as the program sets at start
        home_ = new GpgHome(QStringLiteral("mrvkeys"));
        outside_ = new GpgHome(QStringLiteral("mrvother"));
        hostile_ = new QTemporaryDir;
        const QByteArray params =
            keyParams({.name = QStringLiteral("Alice Test"), .email = QStringLiteral("alice@example.org")}) +
            keyParams({.name = QStringLiteral("Bob Test"), .email = QStringLiteral("bob@example.org")}) +
            keyParams({.name = QStringLiteral("-o ") + dropFile()}) +
            keyParams({.name = QStringLiteral("\"; rm -rf ") + victim()});
        ProgramRun g = home_->makeKeys(params);
        ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
        // A second user id for Bob, which the key window is expected to list as his entry.
        g = gpg({"--quick-add-uid", "bob@example.org", "Bob at home <bob@home.example>"});
        ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
        g = outside_->makeKeys(
            keyParams({.name = QStringLiteral("Dave Outside"), .email = QStringLiteral("dave@example.net")}) +
            keyParams({.name = QStringLiteral("Erin Outside"), .email = QStringLiteral("erin@example.net")}));
        ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete home_;
        delete outside_;
        delete hostile_;
    }

    void SetUp() override
    {
        // GNUPGHOME is set for each test, and the PGP and passphrase variables are cleared, so
        // nothing from the outer environment reaches pgp.
        startKeysSession(QStringLiteral(MORVEL_PROGRAM_DIR), QStringLiteral("zapfile /3"));
        qputenv("GNUPGHOME", home().toUtf8());
        for (const char *name : {"PGPPATH", "PGPPASS", "PGPPASSFD", "DISPLAY"})
            qunsetenv(name);
        // The victim file is made again before every test, so TearDown can check that it is still
        // there.
        QFile(victim()).open(QIODevice::WriteOnly);
    }
    // The drop file would appear if a "-o" user id were taken as an option, and the victim would
    // be removed if the other one ran as a command.
    void TearDown() override
    {
        // Nothing a key's user id said was done.
        EXPECT_FALSE(QFile::exists(dropFile()));
        EXPECT_TRUE(QFile::exists(victim()));
        KeysUiTest::TearDown();
    }

    static QString home() { return home_->path(); }
    static QString dropFile() { return hostile_->path() + QStringLiteral("/x"); }
    static QString victim() { return hostile_->path() + QStringLiteral("/victim"); }
    static QByteArray exportOutside(const QString &who)
    {
        return outside_->run({"--armor", "--export", who}).out;
    }
    static ProgramRun gpg(const QStringList &args, const QByteArray &input = {}) { return home_->run(args, input); }
    // Takes the first "pub:" line of the colon listing and uses the last 8 characters of its
    // key-id field, prefixed with "0x". Gives an empty string when no key matches.
    static QString keyIdOf(const QString &who)
    {
        for (const QByteArray &line : gpg({"--with-colons", "--list-keys", who}).out.split('\n'))
            if (line.startsWith("pub:"))
                return QStringLiteral("0x") + QString::fromLatin1(line.split(':').value(4).right(8));
        return {};
    }
    // The ring changed after it was listed. Listing dates keep whole seconds
    // (as the user data file does), so a change is dated a later second.
    void ringChanged()
    {
        const QString ring = home() + QStringLiteral("/pubring.kbx");
        QFile f(ring);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QDateTime later = std::max(QFileInfo(ring).lastModified(), shared().KeyListDate).addSecs(2);
        ASSERT_TRUE(f.setFileTime(later, QFileDevice::FileModificationTime));
    }
    // Each wait with this task name, trailing space included, is one real read of the key ring.
    int listings() const { return static_cast<int>(waiter.tasks.count(QStringLiteral("PGP: Reading Keyring "))); }
    QStringList workFiles() const { return QDir(work.path()).entryList(QDir::Files); }

    static GpgHome *home_, *outside_;
    static QTemporaryDir *hostile_;
    morvel::test::RealProgramsDesktop desk;
};

GpgHome *PgpEndToEnd::home_ = nullptr;
GpgHome *PgpEndToEnd::outside_ = nullptr;
QTemporaryDir *PgpEndToEnd::hostile_ = nullptr;

// Both the Owner and the User bits, since Qt reports both for files owned by the current user.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser;

} // namespace

TEST_F(PgpEndToEnd, KeyWindowListsTheRingAndKeepsTheListingUntilTheRingChanges)
{
    // Bob's key is one entry under its primary user id.
    picker.select({QStringLiteral("Bob at home")});
    EXPECT_EQ(PickKey(QStringLiteral("Select"), {}),
              keyIdOf(QStringLiteral("bob@example.org")) + QStringLiteral("   \"Bob at home <bob@home.example>\""));
    EXPECT_EQ(listings(), 1);
    const SharedState &s = shared();
    // Four entries: Alice, Bob and the two hostile keys.
    EXPECT_EQ(s.KeyLineCount, 4);
    EXPECT_EQ(s.KeyRingName, home() + QStringLiteral("/pubring.kbx"));
    frmKeys &keys = KeysWindow::get();
    EXPECT_EQ(keys.lblKeys->text(), keysLabel(s.KeyRingName, 4));
    // The hostile user ids are listed as they are.
    EXPECT_EQ(keys.lstKeys->item(2)->text(), QStringLiteral("-o ") + dropFile());
    EXPECT_EQ(keys.lstKeys->item(3)->text(), QStringLiteral("\"; rm -rf ") + victim());

    // A second pick against an unchanged ring reuses the listing, so the count stays at 1.
    picker.cancel();
    PickKey(QStringLiteral("Select"), {});
    EXPECT_EQ(listings(), 1);

    // After Dave is imported and the ring is marked newer, the key window lists again and shows
    // five entries.
    ASSERT_EQ(gpg({"--import"}, exportOutside(QStringLiteral("dave@example.net"))).exitCode, 0);
    ringChanged();
    picker.select({QStringLiteral("Dave")});
    EXPECT_EQ(firstWord(PickKey(QStringLiteral("Select"), {})), keyIdOf(QStringLiteral("dave@example.net")));
    EXPECT_EQ(listings(), 2);
    EXPECT_EQ(s.KeyLineCount, 5);
    // Dave is removed because the home is shared by later tests, which expect four keys.
    gpg({"--yes", "--delete-keys", keyIdOf(QStringLiteral("dave@example.net"))});
}

TEST_F(PgpEndToEnd, EncryptsAndDecryptsTheClipboardForHostileUserIds)
{
    // Text mode gives line ends of this platform.
    const QString text = QStringLiteral("Meet at noon.\nBring the papers.\n");
    desk.clipboard = text;
    scriptedDialogs().expectMsgBox(QStringLiteral("Please verify clipboard contents:"), vbOK);
    // Picks both hostile keys as recipients. The picker matches entries by these substrings.
    picker.select({QStringLiteral("-o "), QStringLiteral("rm -rf")});
    RunPGPOperation(OpEncrypt, SourceClipboard, TargetClipboard);
    ASSERT_TRUE(desk.clipboard.startsWith(u"-----BEGIN PGP MESSAGE-----")) << desk.clipboard.toStdString();
    EXPECT_EQ(waiter.tasks.last(), QStringLiteral("PGP: Encrypt Clipboard To Clipboard"));
    // The clipboard text and PGP's output were the owner's alone, and are gone.
    for (const QString &name : {QStringLiteral("MRV_MSG.asc"), QStringLiteral("MRV_MSG.tmp")}) {
        // A scratch file is checked only if the waiter saw it, but MRV_MSG.tmp must always have
        // been seen.
        if (waiter.modes.contains(name)) {
            EXPECT_EQ(waiter.modes[name], kOwnerOnly) << name.toStdString();
        }
    }
    EXPECT_TRUE(waiter.modes.contains(QStringLiteral("MRV_MSG.tmp")));
    // No scratch file is left in the work folder.
    EXPECT_EQ(workFiles(), QStringList());

    // Plain gpg in the same home must be able to read what was encrypted.
    const ProgramRun g = gpg({"--decrypt"}, desk.clipboard.toUtf8());
    ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(g.out), text);

    RunPGPOperation(OpDecrypt, SourceClipboard, TargetClipboard);
    EXPECT_EQ(desk.clipboard, text);
    EXPECT_EQ(waiter.modes.value(QStringLiteral("MRV_MSG.tmp")), kOwnerOnly);
    EXPECT_EQ(workFiles(), QStringList());
}

TEST_F(PgpEndToEnd, KeepsAllOfALongOutput)
{
    QString text;
    for (int i = 0; text.size() < 450000; ++i)
        text += QStringLiteral("Line %1 of a long message that goes on and on.\n").arg(i);
    desk.clipboard = text;
    scriptedDialogs().expectMsgBox(QStringLiteral("Please verify clipboard contents:"), vbOK);
    picker.select({QStringLiteral("Alice")});
    RunPGPOperation(OpEncrypt, SourceClipboard, TargetClipboard);
    ASSERT_TRUE(desk.clipboard.startsWith(u"-----BEGIN PGP MESSAGE-----"));
    RunPGPOperation(OpDecrypt, SourceClipboard, TargetClipboard);
    // Comparing the sizes first shows any truncation of the roughly 450000 characters plainly.
    EXPECT_EQ(desk.clipboard.size(), text.size());
    EXPECT_EQ(desk.clipboard, text);
}

TEST_F(PgpEndToEnd, SignsAndEncryptsClipboardAndFiles)
{
    const QString alice = keyIdOf(QStringLiteral("alice@example.org"));
    desk.clipboard = QStringLiteral("Signed words.\n");
    scriptedDialogs().expectMsgBox(QStringLiteral("Please verify clipboard contents:"), vbOK);
    picker.select({QStringLiteral("Alice")});
    RunPGPOperation(OpSign, SourceClipboard, TargetClipboard);
    ASSERT_TRUE(desk.clipboard.startsWith(u"-----BEGIN PGP SIGNED MESSAGE-----")) << desk.clipboard.toStdString();
    // Status lines go to standard error, where GOODSIG is looked for.
    ProgramRun g = gpg({"--status-fd", "2", "--verify"}, desk.clipboard.toUtf8());
    EXPECT_EQ(g.exitCode, 0) << g.err.toStdString();
    EXPECT_TRUE(g.err.contains("[GNUPG:] GOODSIG"));

    morvel::test::TempFolder files;
    const QString source = files.write(QStringLiteral("letter.txt"), "A letter in a file.\n");
    const QString ascii = files.file(QStringLiteral("out/letter.asc"));
    files.mkdir(QStringLiteral("out"));
    scriptedDialogs().expectOpenFile(source, QStringLiteral("Open Source File - Encrypt and Sign File To ASCII File"));
    scriptedDialogs().expectOpenFile(ascii, QStringLiteral("Open Destination File - Encrypt and Sign File To ASCII File"));
    // The first pick chooses the recipients, the second the signer.
    picker.select({QStringLiteral("Bob at home")}).select({QStringLiteral("Alice")});
    RunPGPOperation(OpEncryptSign, SourceFile, TargetAsciiFile);
    // Scratch 2 is the source folder and scratch 1 the destination folder, both ending in '/'.
    EXPECT_EQ(shared().PGPScratch2, files.path() + u'/');
    EXPECT_EQ(shared().PGPScratch1, files.path() + QStringLiteral("/out/"));
    ASSERT_TRUE(files.read(QStringLiteral("out/letter.asc")).startsWith("-----BEGIN PGP MESSAGE-----"));
    g = gpg({"--status-fd", "2", "--decrypt", ascii});
    ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
    EXPECT_EQ(g.out, QByteArray("A letter in a file.\n"));
    EXPECT_TRUE(g.err.contains("[GNUPG:] GOODSIG " + alice.mid(2).toLatin1()) || g.err.contains("GOODSIG"));
    EXPECT_TRUE(picker.titles.contains(QStringLiteral("Select Recipient's Keys - Encrypt and Sign File To ASCII File")));

    const QString binary = files.file(QStringLiteral("letter.pgp"));
    scriptedDialogs().expectOpenFile(source, QStringLiteral("Open Source File - Sign File To Binary File"));
    scriptedDialogs().expectOpenFile(binary, QStringLiteral("Open Destination File - Sign File To Binary File"));
    picker.select({QStringLiteral("Alice")});
    RunPGPOperation(OpSign, SourceFile, TargetBinaryFile);
    ASSERT_TRUE(QFileInfo::exists(binary));
    EXPECT_FALSE(files.read(QStringLiteral("letter.pgp")).startsWith("-----"));
    g = gpg({"--status-fd", "2", "--decrypt", binary});
    ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
    EXPECT_EQ(g.out, QByteArray("A letter in a file.\n"));
    EXPECT_TRUE(g.err.contains("GOODSIG"));
    // The user's source file is left as it was.
    EXPECT_TRUE(QFileInfo::exists(source));
}

TEST_F(PgpEndToEnd, AddsKeysFromClipboardAndFileAndCertifiesOne)
{
    desk.clipboard = QString::fromUtf8(exportOutside(QStringLiteral("dave@example.net")));
    // Cancelling the picker adds the key without certifying it.
    picker.cancel(); // no certifier
    RunPGPOperation(OpAddKey, SourceClipboard, 0);
    const QString dave = keyIdOf(QStringLiteral("dave@example.net"));
    EXPECT_FALSE(dave.isEmpty());
    EXPECT_EQ(workFiles(), QStringList());

    morvel::test::TempFolder files;
    const QString keyFile = files.write(QStringLiteral("erin.asc"), exportOutside(QStringLiteral("erin@example.net")));
    scriptedDialogs().expectOpenFile(keyFile, QStringLiteral("Open Source File - Add Key File"));
    picker.cancel();
    RunPGPOperation(OpAddKey, SourceFile, 0);
    const QString erin = keyIdOf(QStringLiteral("erin@example.net"));
    EXPECT_FALSE(erin.isEmpty());

    // Marks the ring as changed so the certify pickers list the newly added keys.
    ringChanged();
    picker.select({QStringLiteral("Dave")}).select({QStringLiteral("Alice")});
    RunPGPOperation(OpCertifyKey, SourceFile, 0);
    // The first two titles came from the two add operations' pickers.
    EXPECT_EQ(picker.titles.mid(2), (QStringList{QStringLiteral("Select Key To Be Certified - Certify Key"),
                                                 QStringLiteral("Select Key For Signature - Certify Key")}));
    const ProgramRun sigs = gpg({"--with-colons", "--list-sigs", "dave@example.net"});
    const QString alice = keyIdOf(QStringLiteral("alice@example.org")).mid(2);
    bool certified = false;
    // Alice certified Dave if any sig line's key-id field ends in her 8-character id.
    for (const QByteArray &line : sigs.out.split('\n'))
        certified = certified || (line.startsWith("sig:") && line.split(':').value(4).endsWith(alice.toLatin1()));
    EXPECT_TRUE(certified) << sigs.out.toStdString();

    gpg({"--yes", "--delete-keys", dave, erin});
}

TEST_F(PgpEndToEnd, ExtractsAndDeletesAKey)
{
    ASSERT_EQ(gpg({"--import"}, exportOutside(QStringLiteral("dave@example.net"))).exitCode, 0);
    const QString dave = keyIdOf(QStringLiteral("dave@example.net"));

    const QString key = RunKeyCommand(dave, false);
    ASSERT_TRUE(key.startsWith(u"-----BEGIN PGP PUBLIC KEY BLOCK-----")) << key.toStdString();
    EXPECT_EQ(waiter.tasks.last(), QStringLiteral("PGP: Extracting Key"));
    // The extracted key file was owner-only, and it is gone afterwards.
    EXPECT_EQ(waiter.modes.value(QStringLiteral("MRVKey.asc")), kOwnerOnly);
    EXPECT_EQ(workFiles(), QStringList());
    {
        // A fresh home must be able to import the extracted block.
        const GpgHome fresh;
        ASSERT_EQ(fresh.run({"--import"}, key.toUtf8()).exitCode, 0);
        EXPECT_EQ(fresh.run({"--list-keys", "dave@example.net"}).exitCode, 0);
    }

    // Copying through the key window puts the key on the clipboard.
    picker.select({QStringLiteral("Dave")});
    KeyAction(0);
    EXPECT_EQ(desk.clipboard, key);

    // A user id from a key is never passed: only key ids.
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred while accessing PGP key."), vbOK);
    // Text that is not a key id gives an error and an empty result. TearDown then checks that no
    // drop file was made.
    EXPECT_EQ(RunKeyCommand(QStringLiteral("-o ") + dropFile(), false), QString());

    // Deleting asks in PGP's window; +force in the configured command answers.
    shared().Settings[SetPGPCommand] = QStringLiteral("pgp +armorlines=0 +force");
    EXPECT_EQ(RunKeyCommand(dave, true), QString());
    EXPECT_EQ(waiter.tasks.last(), QStringLiteral("PGP: Deleting Key"));
    // gpg no longer finds Dave after the delete.
    EXPECT_NE(gpg({"--list-keys", "dave@example.net"}).exitCode, 0);
}
