// Secure mode end to end: the settings window, writing the profile as a
// ".PGP" through real DOS sessions (launcher, worker, pgp over gpg, wipe
// program), the login with wrong and right passphrases, Secure.dat, and the
// failures that must leave the user's data where it was.
#include "desktop.h"
#include "dos_session.h"
#include "frm_dos_session.h"
#include "frm_login.h"
#include "frm_main.h"
#include "frm_secure.h"
#include "scripted_dialogs.h"
#include "secure_data.h"
#include "shared_state.h"
#include "startup_files.h"
#include "temp_folder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <deque>
#include <functional>

using namespace morvel;
using morvel::test::scriptedDialogs;
using morvel::test::TempFolder;

namespace {

using Answer = std::function<void(FormBase &)>;

Answer typePassphrase(const QString &pass)
{
    return [pass](FormBase &form) {
        auto &login = dynamic_cast<frmLogin &>(form);
        login.txtPass->setText(pass);
        login.cmdOK_Click();
    };
}

Answer cancelLogin()
{
    return [](FormBase &form) { dynamic_cast<frmLogin &>(form).cmdCancel_Click(); };
}

class SecureModeTest : public morvel::test::DialogTest {
protected:
    void SetUp() override
    {
        resetSharedState();
        for (const char *name : {"MRVMin.pif", "MRVWin.pif", "mrvdos", "zapfile", "pgp"}) {
            const QString from = QStringLiteral(MORVEL_PROGRAM_DIR "/") + name;
            QFile::copy(from, prog.file(name));
            QFile::setPermissions(prog.file(name), QFile::permissions(from));
        }
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("GNUPGHOME", home.path().toLocal8Bit());
        qunsetenv("PGPPATH");
        qunsetenv("DISPLAY"); // no terminal windows
        SharedState &s = shared();
        s.ProgramDir = prog.path();
        s.AppVersion = QStringLiteral("1.3.6");
        putDefaults(DefaultsFor::StartUp);
        setDesktop(nullptr);
        installDOSSessionBox();
        setDOSPollInterval(10);
        setModalDriver([this](FormBase &form) { drive(form); });
        main = new frmMain;
        main->SecureSettings = {data.path(), QStringLiteral("zapfile /3"), QStringLiteral("pgp +armorlines=0"),
                                QStringLiteral("MRVMin.pif")};
        main->SecureDataPath = prog.file("Secure.dat");
    }
    void TearDown() override
    {
        delete main;
        setModalDriver({});
        setDOSSessionWaiter(nullptr);
        setDOSPollInterval(1000);
        DOSSessionBox::unload();
        LoginWindow::unload();
        SecureWindow::unload();
        EXPECT_TRUE(answers.empty()) << "windows that never came: " << answers.size();
        DialogTest::TearDown();
    }

    // Plays the user at the login and settings windows, and waits out the
    // DOS sessions' wait box as it polls for the worker's marker.
    void drive(FormBase &form)
    {
        if (auto *box = dynamic_cast<frmDOSSession *>(&form)) {
            tasks << box->lblTask->text();
            QPointer<frmDOSSession> guard = box;
            const QDeadlineTimer failsafe(120000);
            while (guard && !guard->isUnloaded() && !failsafe.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            if (guard && !guard->isUnloaded()) {
                ADD_FAILURE() << "the session never ended";
                guard->cmdAbort_Click();
            }
            return;
        }
        if (auto *login = dynamic_cast<frmLogin *>(&form))
            loginCaptions << login->windowTitle();
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected window";
            return;
        }
        const Answer answer = answers.front();
        answers.pop_front();
        answer(form);
    }

    // Secure mode switched on through the settings window.
    void switchOn(const QString &pass)
    {
        answers.push_back([pass](FormBase &form) {
            auto &f = dynamic_cast<frmSecure &>(form);
            f.txtSecurePass->setText(pass);
            f.txtSecurePass2->setText(pass);
            f.cmdSave_Click();
        });
        main->mnuSecure_Click();
    }

    // Decrypts a ".PGP" with gpg directly.
    QByteArray gpgDecrypt(const QString &file, const QByteArray &pass)
    {
        QProcess p;
        p.start(QStringLiteral("gpg"), {"--batch", "--quiet", "--pinentry-mode", "loopback", "--passphrase-fd", "0",
                                        "--decrypt", file});
        p.waitForStarted();
        p.write(pass + '\n');
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
    }

    // No file in the program or data folder holds the passphrase.
    void expectNowhereOnDisk(const QByteArray &pass)
    {
        for (const QString &root : {prog.path(), data.path()}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_FALSE(f.readAll().contains(pass)) << f.fileName().toStdString();
            }
        }
        for (const auto &box : scriptedDialogs().shown())
            EXPECT_FALSE(box.text.contains(QString::fromUtf8(pass))) << box.text.toStdString();
    }

    TempFolder prog, data, home;
    frmMain *main = nullptr;
    std::deque<Answer> answers;
    QStringList tasks, loginCaptions;
};

} // namespace

TEST(SecureData, ReadsTheFourSettings)
{
    TempFolder d;
    std::array<QString, 4> s{"", "zapfile /3", "pgp +armorlines=0", "MRVMin.pif"};
    d.write("wrong.dat", "MRV_SOMETHING\r\n1\r\n2\r\n3\r\n4\r\n/tmp\r\n");
    EXPECT_FALSE(readSecureData(d.file("wrong.dat"), s));
    EXPECT_EQ(s[2], QStringLiteral("pgp +armorlines=0"));

    d.write("short.dat", "MRV_SECUREDATA\nt\nh\nv\nc\n/work\ndel\n");
    EXPECT_TRUE(readSecureData(d.file("short.dat"), s));
    EXPECT_EQ(s[0], QStringLiteral("/work"));
    EXPECT_EQ(s[1], QStringLiteral("del"));
    EXPECT_EQ(s[2], QStringLiteral("pgp +armorlines=0")); // the file ended: left as it was
}

TEST(SecureData, FileAndCommandLines)
{
    const SecureSettingArray settings = {"/w", "zapfile /3", "pgp +v=0", "MRVWin.pif"};
    const QByteArray text = secureDataBytes(settings, "1.3.6", QDate(2026, 12, 9));
    EXPECT_EQ(text, QByteArray("MRV_SECUREDATA\r\nMorvel Secure Mode Data File - DO NOT EDIT THIS FILE\r\n"
                               "Delete this file if necessary, and re-enter data on start-up.\r\n"
                               "Version 1.3.6\r\nCreated 09-Dec-26\r\n/w\r\nzapfile /3\r\npgp +v=0\r\nMRVWin.pif\r\n") +
                        QByteArray("\r\n").repeated(10));
    // What the writer puts out, the start-up reader reads back.
    TempFolder d;
    d.write("Secure.dat", "old");
    QFile::setPermissions(d.file("Secure.dat"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ASSERT_TRUE(writeSecureData(d.file("Secure.dat"), settings, "1.3.6", QDate(2026, 12, 9)));
    EXPECT_EQ(QFile::permissions(d.file("Secure.dat")).toInt() & 0x7077, 0x6000); // rw for the owner alone
    SecureSettingArray back;
    ASSERT_TRUE(readSecureData(d.file("Secure.dat"), back));
    EXPECT_EQ(back, settings);

    SecureSettingArray empty;
    fillSecureDefaults(empty);
    EXPECT_EQ(empty, (SecureSettingArray{"", "zapfile /3", "pgp +v=0", "MRVMin.pif"}));

    // The passphrase stays one word whatever it holds; paths with blanks too.
    EXPECT_EQ(secureDecryptCommand("pgp +v=0", "a \"b\" c", "/p/U.PGP", "/w d/Temp.MRV"),
              QStringLiteral("pgp +v=0 +bat -z\"a \"\"b\"\" c\" /p/U.PGP -o \"/w d/Temp.MRV\""));
    EXPECT_EQ(secureEncryptCommand("pgp", "x", "/w/Temp.MRV", "/p/U.PGP.new"),
              QStringLiteral("pgp +bat -cw -z\"x\" /w/Temp.MRV -o /p/U.PGP.new"));
    EXPECT_EQ(secureWipeCommand("zapfile /3", "/p/my profile.MRV"), QStringLiteral("zapfile /3 \"/p/my profile.MRV\""));
    // The twin is named from the last dot.
    EXPECT_EQ(encryptedProfilePath("/p/my.profile.MRV"), QStringLiteral("/p/my.profile.PGP"));
    EXPECT_EQ(secureTempFile({"", "", "", ""}, "/prog"), QStringLiteral("/prog/Temp.MRV"));
}

TEST_F(SecureModeTest, SecuredProfileIsEncryptedWipedAndOpenedAgain)
{
    const QString pass = QStringLiteral("open \"sesame\" 42");
    const QString profile = data.file("my.profile.MRV");
    shared().Settings[SetUpdateURL] = QStringLiteral("http://secured.invalid/");
    shared().UserDataPath = profile;
    ASSERT_TRUE(main->WriteUserData(profile)); // plain first
    ASSERT_TRUE(QFile::exists(profile));

    switchOn(pass);
    EXPECT_TRUE(main->mnuSecure->isChecked());
    EXPECT_EQ(main->SecurePassPhrase, pass);
    EXPECT_TRUE(shared().UserDataChanged);
    main->mnuSaveData_Click(0);
    EXPECT_FALSE(shared().UserDataChanged);
    EXPECT_EQ(tasks, (QStringList{"PGP: Encrypting User Data", "Wiping User Data"}));

    // Named from the last dot; no plain copy left anywhere.
    const QString encrypted = data.file("my.profile.PGP");
    ASSERT_TRUE(QFile::exists(encrypted));
    EXPECT_FALSE(QFile::exists(profile));
    EXPECT_FALSE(data.exists("Temp.MRV"));
    EXPECT_FALSE(data.exists("my.PGP"));
    EXPECT_TRUE(gpgDecrypt(encrypted, pass.toUtf8()).startsWith("MRV_USERDATA\r\n"));
    EXPECT_TRUE(gpgDecrypt(encrypted, "wrong").isEmpty());

    // A fresh start: a stale plain copy in the work folder must not pass
    // for the decrypted profile when the passphrase is wrong.
    delete main;
    main = new frmMain;
    readSecureData(prog.file("Secure.dat"), main->SecureSettings);
    putDefaults(DefaultsFor::StartUp);
    data.write("Temp.MRV", "MRV_USERDATA\r\nx\r\nx\r\nVersion 1.3.6\r\nx\r\n---Global\r\n\r\n\r\n\r\n\r\n\r\nstale\r\n");
    tasks.clear();
    answers = {typePassphrase("wrong one"), typePassphrase(pass)};
    scriptedDialogs().expectMsgBox(QStringLiteral("Decryption of User Data Failed."), vbRetry);
    main->LoadUserData(profile);

    const morvel::test::ShownBox &failed = scriptedDialogs().shown().first();
    EXPECT_EQ(failed.title, QStringLiteral("Secure Mode Error"));
    EXPECT_EQ(failed.style, vbRetryCancel | vbCritical);
    EXPECT_EQ(loginCaptions, QStringList(2, QStringLiteral("Secure Mode Login  [") + encrypted + "]"));
    EXPECT_EQ(tasks, (QStringList{"Wiping User Data", "PGP: Decrypting User Data", "PGP: Decrypting User Data",
                                  "Wiping User Data"}));
    EXPECT_EQ(shared().Settings[SetUpdateURL], QStringLiteral("http://secured.invalid/"));
    EXPECT_EQ(main->SecurePassPhrase, pass);
    EXPECT_TRUE(main->mnuSecure->isChecked());
    EXPECT_EQ(shared().UserDataPath, profile); // the name as passed, not the ".PGP"
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Morvel [") + profile + "]");
    EXPECT_FALSE(shared().UserDataChanged);
    EXPECT_FALSE(data.exists("Temp.MRV"));
    EXPECT_FALSE(LoginWindow::isLoaded());
    expectNowhereOnDisk(pass.toUtf8());
}

TEST_F(SecureModeTest, FailedEncryptionKeepsTheOldProfileAndThePlainOne)
{
    const QString profile = data.file("User.MRV");
    shared().UserDataPath = profile;
    ASSERT_TRUE(main->WriteUserData(profile));
    data.write("User.PGP", "the previous encrypted profile");
    main->SecurePassPhrase = QStringLiteral("pass");
    main->SecureSettings[2] = QStringLiteral("nosuchpgp +v=0");
    shared().UserDataChanged = true;

    scriptedDialogs()
        .expectMsgBox(QStringLiteral("Encryption of User Data Failed"), vbRetry)
        .expectMsgBox(QStringLiteral("Encryption of User Data Failed"), vbAbort)
        .expectMsgBox(QStringLiteral("File Wipe of Temporary File Failed"), vbOK);
    main->mnuSaveData_Click(0);

    EXPECT_EQ(data.read("User.PGP"), QByteArray("the previous encrypted profile"));
    EXPECT_TRUE(data.read("User.MRV").startsWith("MRV_USERDATA"));
    EXPECT_TRUE(data.exists("Temp.MRV"));
    EXPECT_FALSE(data.exists("User.PGP.new"));
    EXPECT_EQ(scriptedDialogs().shown().last().text,
              QStringLiteral("File Wipe of Temporary File Failed\r\n") + data.file("Temp.MRV") + " remains");
    EXPECT_EQ(tasks, QStringList(2, QStringLiteral("PGP: Encrypting User Data")));
    EXPECT_TRUE(shared().UserDataChanged); // not saved, so still to be saved
    EXPECT_TRUE(shared().DOSTagFile.isEmpty());
}

TEST_F(SecureModeTest, SecureDataBesideTheProfileWinsAndEmptyLinesGetDefaults)
{
    data.write("Me.PGP", "x");
    const QByteArray head = "MRV_SECUREDATA\r\na\r\nb\r\nVersion 1.3.6\r\nCreated 09-Dec-26\r\n";
    data.write("Secure.dat", head + "/beside\r\n\r\n\r\nMRVWin.pif\r\n");
    prog.write("Secure.dat", head + "/program\r\ndel\r\npgp\r\nMRVMin.pif\r\n");
    shared().UserDataPath = QStringLiteral("/before.MRV");

    answers = {cancelLogin(), typePassphrase("")};
    main->LoadUserData(data.file("Me.MRV")); // only the ".PGP" exists
    main->LoadUserData(data.file("Me.PGP")); // OK with an empty passphrase is Cancel
    EXPECT_EQ(main->SecureDataPath, data.file("Secure.dat"));
    EXPECT_EQ(main->SecureSettings,
              (SecureSettingArray{"/beside", "zapfile /3", "pgp +v=0", "MRVWin.pif"}));
    EXPECT_EQ(loginCaptions, QStringList(2, QStringLiteral("Secure Mode Login  [") + data.file("Me.PGP") + "]"));
    EXPECT_TRUE(tasks.isEmpty());
    EXPECT_EQ(shared().UserDataPath, QStringLiteral("/before.MRV"));

    // Neither ".MRV" nor ".PGP": no login, nothing read, panes refreshed.
    main->LoadUserData(data.file("Gone.MRV"));
    EXPECT_EQ(loginCaptions.size(), 2);
    EXPECT_TRUE(QFileInfo(shared().Settings[SetBooksFolder]).isDir());
}

TEST_F(SecureModeTest, LoginWaitsForAnotherSessionAndCancelReadsNothing)
{
    data.write("Me.PGP", "x");
    shared().DOSTagFile = QStringLiteral("BUSY1234.TAG");
    answers = {typePassphrase("pass")};
    scriptedDialogs().expectMsgBox(QStringLiteral("Another DOS Session is running."), vbCancel);
    main->LoadUserData(data.file("Me.PGP"));
    EXPECT_EQ(scriptedDialogs().shown().first().style, vbRetryCancel);
    EXPECT_TRUE(tasks.isEmpty());
    EXPECT_TRUE(main->SecurePassPhrase.isEmpty());
    EXPECT_EQ(shared().DOSTagFile, QStringLiteral("BUSY1234.TAG")); // the other session's lock stays
}

// The plain temporary profile never stays behind silently when the user
// gives up at a lock question: here another session holds the lock all the
// time, so it cannot be wiped and the warning names it.
TEST_F(SecureModeTest, GivingUpAtALockQuestionNamesThePlainTemporaryFile)
{
    const QString temp = data.file("Temp.MRV");
    const QString warning = QStringLiteral("Warning-  File ") + temp + " not successfully wiped.\r\n" + temp + " remains";
    shared().DOSTagFile = QStringLiteral("BUSY1234.TAG");

    // The login: a stale copy from an earlier run, the wipe and the
    // decryption both cancelled at "Another DOS Session is running.".
    data.write("Me.PGP", "x");
    data.write("Temp.MRV", "MRV_USERDATA\r\nstale secrets\r\n");
    answers = {typePassphrase("pass")};
    scriptedDialogs()
        .expectMsgBox(QStringLiteral("Another DOS Session is running."), vbCancel)
        .expectMsgBox(QStringLiteral("Another DOS Session is running."), vbCancel)
        .expectMsgBox(QStringLiteral("not successfully wiped"), vbOK);
    main->LoadUserData(data.file("Me.PGP"));
    EXPECT_EQ(scriptedDialogs().last().text, warning);
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("File Wipe Error"));
    EXPECT_TRUE(main->SecurePassPhrase.isEmpty());
    scriptedDialogs().verifyAndReset();

    // Saving: Abort at the lock question, and Ignore followed by Cancel at
    // the runner's own question.
    QFile::remove(temp);
    main->SecurePassPhrase = QStringLiteral("pass");
    shared().UserDataPath = data.file("Me.MRV");
    for (const int answer : {vbAbort, vbIgnore}) {
        SCOPED_TRACE(answer);
        scriptedDialogs().expectMsgBox(QStringLiteral("Another DOS Session is Pending Completion"), answer);
        if (answer == vbIgnore)
            scriptedDialogs().expectMsgBox(QStringLiteral("Another DOS Session is running."), vbCancel);
        scriptedDialogs().expectMsgBox(QStringLiteral("not successfully wiped"), vbOK);
        EXPECT_FALSE(main->WriteUserData(shared().UserDataPath));
        EXPECT_EQ(scriptedDialogs().last().text, warning);
        scriptedDialogs().verifyAndReset();
    }
    EXPECT_TRUE(tasks.isEmpty()); // no session ran while the lock was held
    EXPECT_EQ(shared().DOSTagFile, QStringLiteral("BUSY1234.TAG"));
}

TEST_F(SecureModeTest, SettingsWindow)
{
    // Reached from the login: the first passphrase box is disabled there.
    data.write("Me.PGP", "x");
    bool firstBoxEnabled = true;
    answers = {[](FormBase &form) { dynamic_cast<frmLogin &>(form).cmdSettings_Click(); },
               [&](FormBase &form) {
                   auto &f = dynamic_cast<frmSecure &>(form);
                   firstBoxEnabled = f.txtSecurePass->isEnabled();
                   f.txtSecure[0]->setText(data.path() + "/");
                   f.cmdSave_Click();
               },
               cancelLogin()};
    main->LoadUserData(data.file("Me.PGP"));
    EXPECT_FALSE(firstBoxEnabled);
    EXPECT_EQ(main->SecureSettings[0], data.path()); // one trailing "/" less
    EXPECT_EQ(loginCaptions.size(), 2);
    EXPECT_EQ(main->SecureDataPath, prog.file("Secure.dat"));
    SecureSettingArray written;
    ASSERT_TRUE(readSecureData(prog.file("Secure.dat"), written));
    EXPECT_EQ(written, main->SecureSettings);

    // "Run Minimized": unchecked stores MRVWin.pif; anything else shows checked.
    struct Case {
        QString stored;
        bool checked;
        QString after;
    } cases[] = {{"MRVWin.pif", false, "MRVWin.pif"}, {"MRVMin.pif", true, "MRVMin.pif"}, {"odd", true, "MRVMin.pif"}};
    for (const Case &c : cases) {
        main->SecureSettings[3] = c.stored;
        bool shown = false;
        answers.push_back([&](FormBase &form) {
            auto &f = dynamic_cast<frmSecure &>(form);
            shown = f.chkMin->isChecked();
            f.cmdSave_Click();
        });
        main->mnuSecure_Click();
        EXPECT_EQ(shown, c.checked) << c.stored.toStdString();
        EXPECT_EQ(main->SecureSettings[3], c.after) << c.stored.toStdString();
    }

    // Mismatched passphrases: the boxes are emptied and the window stays.
    answers.push_back([](FormBase &form) {
        auto &f = dynamic_cast<frmSecure &>(form);
        f.txtSecurePass->setText("one");
        f.txtSecurePass2->setText("two");
        f.cmdSave_Click();
        EXPECT_TRUE(f.txtSecurePass->text().isEmpty());
        EXPECT_TRUE(f.txtSecurePass2->text().isEmpty());
        f.cmdCancel_Click();
    });
    scriptedDialogs().expectMsgBox(QStringLiteral("Passphrases do not match.  Please reenter."), vbOK);
    shared().UserDataChanged = false;
    main->mnuSecure_Click();
    EXPECT_EQ(scriptedDialogs().last().title, QStringLiteral("Passphrase Error"));
    EXPECT_FALSE(shared().UserDataChanged);
    EXPECT_TRUE(main->SecurePassPhrase.isEmpty());
}

TEST_F(SecureModeTest, EmptyPassphrasesTurnSecureModeOffAndTheNextSaveIsPlain)
{
    main->SecurePassPhrase = QStringLiteral("was on");
    main->mnuSecure->setChecked(true);
    QString shownPass;
    answers.push_back([&](FormBase &form) {
        auto &f = dynamic_cast<frmSecure &>(form);
        shownPass = f.txtSecurePass->text();
        EXPECT_EQ(f.txtSecurePass->echoMode(), QLineEdit::Password);
        EXPECT_EQ(f.txtSecurePass2->echoMode(), QLineEdit::Password);
        f.txtSecurePass->clear();
        f.txtSecurePass2->clear();
        f.cmdSave_Click();
    });
    main->mnuSecure_Click();
    EXPECT_EQ(shownPass, QStringLiteral("was on"));
    EXPECT_TRUE(main->SecurePassPhrase.isEmpty());
    EXPECT_FALSE(main->mnuSecure->isChecked());
    EXPECT_TRUE(shared().UserDataChanged);

    shared().UserDataPath = data.file("User.MRV");
    main->mnuSaveData_Click(0);
    EXPECT_TRUE(data.read("User.MRV").startsWith("MRV_USERDATA\r\n"));
    EXPECT_FALSE(data.exists("User.PGP"));
    EXPECT_TRUE(tasks.isEmpty());
    expectNowhereOnDisk("was on");
}
