// The PGP front end and the key window end to end: the real launchers, the
// DOS worker, the pgp program and gpg in a throwaway key home, with every
// result read back by plain gpg.
#include "frm_keys.h"
#include "key_listing.h"
#include "keys_test_support.h"
#include "pgp_front_end.h"
#include "pgp_operations.h"
#include "scripted_dialogs.h"
#include "temp_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>

using namespace morvel;
using morvel::test::scriptedDialogs;

namespace {

// Programs really start; the clipboard is the test's own.
class RealPrograms final : public Desktop {
public:
    RealPrograms() { setDesktop(this); }
    ~RealPrograms() override { setDesktop(nullptr); }
    QString clipboard;
    std::optional<qint64> startProgram(const StartRequest &r) override { return systemDesktop().startProgram(r); }
    void stopProgram(qint64 id) override { systemDesktop().stopProgram(id); }
    bool openUrl(const QUrl &) override { return false; }
    QString clipboardText() override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    void clearClipboard() override { clipboard.clear(); }
};

struct GpgRun {
    int exitCode = -1;
    QByteArray out, err;
};

GpgRun run(const QString &home, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/gpg"), QStringList{"--batch", "--homedir", home} + args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

QByteArray keyParams(const QString &name, const QString &email)
{
    QByteArray p = "%no-protection\n%transient-key\nKey-Type: RSA\nKey-Length: 1024\nSubkey-Type: RSA\n"
                   "Subkey-Length: 1024\nName-Real: " + name.toUtf8() + "\n";
    if (!email.isEmpty())
        p += "Name-Email: " + email.toUtf8() + "\n";
    return p + "Expire-Date: 0\n%commit\n";
}

class PgpEndToEnd : public morvel::test::DialogTest {
protected:
    static void SetUpTestSuite()
    {
        ::umask(077); // as the program sets at start
        home_ = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/mrvkeys-XXXXXX"));
        outside_ = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/mrvother-XXXXXX"));
        hostile_ = new QTemporaryDir;
        QByteArray params = keyParams(QStringLiteral("Alice Test"), QStringLiteral("alice@example.org")) +
                            keyParams(QStringLiteral("Bob Test"), QStringLiteral("bob@example.org")) +
                            keyParams(QStringLiteral("-o ") + dropFile(), {}) +
                            keyParams(QStringLiteral("\"; rm -rf ") + victim(), {});
        GpgRun g = run(home(), {"--gen-key"}, params);
        ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
        g = run(home(), {"--quick-add-uid", "bob@example.org", "Bob at home <bob@home.example>"});
        ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
        g = run(outside_->path(), {"--gen-key"},
                keyParams(QStringLiteral("Dave Outside"), QStringLiteral("dave@example.net")) +
                    keyParams(QStringLiteral("Erin Outside"), QStringLiteral("erin@example.net")));
        ASSERT_EQ(g.exitCode, 0) << g.err.toStdString();
    }
    static void TearDownTestSuite()
    {
        for (QTemporaryDir *d : {home_, outside_})
            QProcess::execute(QStringLiteral("gpgconf"), {"--homedir", d->path(), "--kill", "all"});
        delete home_;
        delete outside_;
        delete hostile_;
    }

    void SetUp() override
    {
        resetSharedState();
        SharedState &s = shared();
        s.ProgramDir = QStringLiteral(MORVEL_PROGRAM_DIR);
        s.Settings[SetWorkPath] = work.path();
        s.Settings[SetPGPCommand] = QStringLiteral("pgp +armorlines=0");
        s.Settings[SetWipeCommand] = QStringLiteral("zapfile /3");
        qputenv("GNUPGHOME", home().toUtf8());
        for (const char *name : {"PGPPATH", "PGPPASS", "PGPPASSFD", "DISPLAY"})
            qunsetenv(name);
        setDOSSessionWaiter(&waiter);
        QFile(victim()).open(QIODevice::WriteOnly);
    }
    void TearDown() override
    {
        KeysWindow::unload();
        setDOSSessionWaiter(nullptr);
        // Nothing a key's user id said was done.
        EXPECT_FALSE(QFile::exists(dropFile()));
        EXPECT_TRUE(QFile::exists(victim()));
        DialogTest::TearDown();
    }

    static QString home() { return home_->path(); }
    static QString dropFile() { return hostile_->path() + QStringLiteral("/x"); }
    static QString victim() { return hostile_->path() + QStringLiteral("/victim"); }
    static QByteArray exportOutside(const QString &who)
    {
        return run(outside_->path(), {"--armor", "--export", who}).out;
    }
    static GpgRun gpg(const QStringList &args, const QByteArray &input = {}) { return run(home(), args, input); }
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
    int listings() const { return static_cast<int>(waiter.tasks.count(QStringLiteral("PGP: Reading Keyring "))); }
    QStringList workFiles() const { return QDir(work.path()).entryList(QDir::Files); }

    static QTemporaryDir *home_, *outside_, *hostile_;
    morvel::test::TempFolder work;
    RealPrograms desk;
    morvel::test::PollingWaiter waiter;
    morvel::test::KeyPicker picker;
};

QTemporaryDir *PgpEndToEnd::home_ = nullptr;
QTemporaryDir *PgpEndToEnd::outside_ = nullptr;
QTemporaryDir *PgpEndToEnd::hostile_ = nullptr;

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
    EXPECT_EQ(s.KeyLineCount, 4);
    EXPECT_EQ(s.KeyRingName, home() + QStringLiteral("/pubring.kbx"));
    frmKeys &keys = KeysWindow::get();
    EXPECT_EQ(keys.lblKeys->text(), keysLabel(s.KeyRingName, 4));
    // The hostile user ids are listed as they are.
    EXPECT_EQ(keys.lstKeys->item(2)->text(), QStringLiteral("-o ") + dropFile());
    EXPECT_EQ(keys.lstKeys->item(3)->text(), QStringLiteral("\"; rm -rf ") + victim());

    picker.cancel();
    PickKey(QStringLiteral("Select"), {});
    EXPECT_EQ(listings(), 1);

    ASSERT_EQ(gpg({"--import"}, exportOutside(QStringLiteral("dave@example.net"))).exitCode, 0);
    ringChanged();
    picker.select({QStringLiteral("Dave")});
    EXPECT_EQ(firstWord(PickKey(QStringLiteral("Select"), {})), keyIdOf(QStringLiteral("dave@example.net")));
    EXPECT_EQ(listings(), 2);
    EXPECT_EQ(s.KeyLineCount, 5);
    gpg({"--yes", "--delete-keys", keyIdOf(QStringLiteral("dave@example.net"))});
}

TEST_F(PgpEndToEnd, EncryptsAndDecryptsTheClipboardForHostileUserIds)
{
    // Text mode gives line ends of this platform.
    const QString text = QStringLiteral("Meet at noon.\nBring the papers.\n");
    desk.clipboard = text;
    scriptedDialogs().expectMsgBox(QStringLiteral("Please verify clipboard contents:"), vbOK);
    picker.select({QStringLiteral("-o "), QStringLiteral("rm -rf")});
    RunPGPOperation(OpEncrypt, SourceClipboard, TargetClipboard);
    ASSERT_TRUE(desk.clipboard.startsWith(u"-----BEGIN PGP MESSAGE-----")) << desk.clipboard.toStdString();
    EXPECT_EQ(waiter.tasks.last(), QStringLiteral("PGP: Encrypt Clipboard To Clipboard"));
    // The clipboard text and PGP's output were the owner's alone, and are gone.
    for (const QString &name : {QStringLiteral("MRV_MSG.asc"), QStringLiteral("MRV_MSG.tmp")}) {
        if (waiter.modes.contains(name)) {
            EXPECT_EQ(waiter.modes[name], kOwnerOnly) << name.toStdString();
        }
    }
    EXPECT_TRUE(waiter.modes.contains(QStringLiteral("MRV_MSG.tmp")));
    EXPECT_EQ(workFiles(), QStringList());

    const GpgRun g = gpg({"--decrypt"}, desk.clipboard.toUtf8());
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
    GpgRun g = gpg({"--status-fd", "2", "--verify"}, desk.clipboard.toUtf8());
    EXPECT_EQ(g.exitCode, 0) << g.err.toStdString();
    EXPECT_TRUE(g.err.contains("[GNUPG:] GOODSIG"));

    morvel::test::TempFolder files;
    const QString source = files.write(QStringLiteral("letter.txt"), "A letter in a file.\n");
    const QString ascii = files.file(QStringLiteral("out/letter.asc"));
    files.mkdir(QStringLiteral("out"));
    scriptedDialogs().expectOpenFile(source, QStringLiteral("Open Source File - Encrypt and Sign File To ASCII File"));
    scriptedDialogs().expectOpenFile(ascii, QStringLiteral("Open Destination File - Encrypt and Sign File To ASCII File"));
    picker.select({QStringLiteral("Bob at home")}).select({QStringLiteral("Alice")});
    RunPGPOperation(OpEncryptSign, SourceFile, TargetAsciiFile);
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

    ringChanged();
    picker.select({QStringLiteral("Dave")}).select({QStringLiteral("Alice")});
    RunPGPOperation(OpCertifyKey, SourceFile, 0);
    EXPECT_EQ(picker.titles.mid(2), (QStringList{QStringLiteral("Select Key To Be Certified - Certify Key"),
                                                 QStringLiteral("Select Key For Signature - Certify Key")}));
    const GpgRun sigs = gpg({"--with-colons", "--list-sigs", "dave@example.net"});
    const QString alice = keyIdOf(QStringLiteral("alice@example.org")).mid(2);
    bool certified = false;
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
    EXPECT_EQ(waiter.modes.value(QStringLiteral("MRVKey.asc")), kOwnerOnly);
    EXPECT_EQ(workFiles(), QStringList());
    QTemporaryDir fresh;
    ASSERT_EQ(run(fresh.path(), {"--import"}, key.toUtf8()).exitCode, 0);
    EXPECT_EQ(run(fresh.path(), {"--list-keys", "dave@example.net"}).exitCode, 0);
    QProcess::execute(QStringLiteral("gpgconf"), {"--homedir", fresh.path(), "--kill", "all"});

    // Copying through the key window puts the key on the clipboard.
    picker.select({QStringLiteral("Dave")});
    KeyAction(0);
    EXPECT_EQ(desk.clipboard, key);

    // A user id from a key is never passed: only key ids.
    scriptedDialogs().expectMsgBox(QStringLiteral("An error occurred while accessing PGP key."), vbOK);
    EXPECT_EQ(RunKeyCommand(QStringLiteral("-o ") + dropFile(), false), QString());

    // Deleting asks in PGP's window; +force in the configured command answers.
    shared().Settings[SetPGPCommand] = QStringLiteral("pgp +armorlines=0 +force");
    EXPECT_EQ(RunKeyCommand(dave, true), QString());
    EXPECT_EQ(waiter.tasks.last(), QStringLiteral("PGP: Deleting Key"));
    EXPECT_NE(gpg({"--list-keys", "dave@example.net"}).exitCode, 0);
}
