// The main window's side of mail decryption: the "&Decrypt" menu's requests
// and the watcher that waits for a session's end, reports the decryptor's
// result, fills the clipboard, clears the session's files away and starts
// the next session for mail that arrived meanwhile.
#include "frm_main.h"

#include "clock.h"
#include "date_forms.h"
#include "decrypt_run_file.h"
#include "decrypt_session.h"
#include "desktop.h"
#include "dialogs.h"
#include "frm_viewer.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "wipe_file.h"

#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPushButton>

namespace morvel {

namespace {

// Joins the medium date and medium time of now() with one space; it dates each session's
// completion line in the retrieval log.
QString stamp()
{
    const QDateTime when = now();
    return mediumDate(when.date()) + u' ' + mediumTime(when.time());
}

// Asks only while the passphrase file is still on disk: Yes hands it to WipeFile, No leaves it in
// place. It runs after an unreadable result and after a session that starts no follow-on session.
void askToWipePassFile(const QString &passFile)
{
    if (!QFileInfo::exists(passFile))
        return;
    if (MsgBox(QStringLiteral("Temporary passphrase file was not successfully wiped after decryption.  Wipe it now?"),
               vbYesNo | vbExclamation, QStringLiteral("Temporary File Detected"))
        == vbYes)
        WipeFile(passFile);
}

} // namespace

// Also ties tmrDecrypt to tmrDecrypt_Timer and passes setDecryptHost the timer and a callback that
// reports whether diagnostic mode is on. That callback runs before mnuDecDiag exists, so it tests
// for null and answers false until the menu is built.
QMenu *frmMain::createDecryptMenu()
{
    connect(&tmrDecrypt, &QTimer::timeout, this, &frmMain::tmrDecrypt_Timer);
    setDecryptHost(&tmrDecrypt, [this] { return mnuDecDiag && mnuDecDiag->isChecked(); });

    auto *menu = new QMenu(QStringLiteral("&Decrypt"), this);
    // Each entry sends its index to the handler as the decrypt target. That is why the mail and
    // input entries start at 1 while the clipboard entries start at 0: only target 0 makes
    // tmrDecrypt_Timer fill the clipboard.
    const auto item = [this](QMenu *sub, const QString &caption, auto handler, int index) {
        QAction *a = sub->addAction(caption);
        connect(a, &QAction::triggered, this, [this, handler, index] { (this->*handler)(index); });
        return a;
    };
    QMenu *mail = menu->addMenu(QStringLiteral("&New Email"));
    mnuDecMail[1] = item(mail, QStringLiteral("To &Inbox"), &frmMain::mnuDecMail_Click, 1);
    mnuDecMail[2] = item(mail, QStringLiteral("To &Output File"), &frmMain::mnuDecMail_Click, 2);
    mnuDecMail[3] = item(mail, QStringLiteral("To &Auto"), &frmMain::mnuDecMail_Click, 3);
    mnuDecMail[3]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QMenu *clip = menu->addMenu(QStringLiteral("&Clipboard"));
    mnuDecClip[0] = item(clip, QStringLiteral("To &Clipboard"), &frmMain::mnuDecClip_Click, 0);
    mnuDecClip[0]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    mnuDecClip[1] = item(clip, QStringLiteral("To &Inbox"), &frmMain::mnuDecClip_Click, 1);
    mnuDecClip[2] = item(clip, QStringLiteral("To &Output File"), &frmMain::mnuDecClip_Click, 2);
    QMenu *input = menu->addMenu(QStringLiteral("Input &File(s)"));
    mnuDecInput[1] = item(input, QStringLiteral("To &Inbox"), &frmMain::mnuDecInput_Click, 1);
    mnuDecInput[2] = item(input, QStringLiteral("To &Output File"), &frmMain::mnuDecInput_Click, 2);
    mnuDecDiag = menu->addAction(QStringLiteral("Dia&gnostic Mode"));
    mnuDecDiag->setCheckable(true);
    // The handler reverses the check mark itself.
    connect(mnuDecDiag, &QAction::triggered, this, [this] {
        // Qt has already flipped the checkable action when it fires. Undoing that flip here leaves
        // mnuDecDiag_Click to flip it exactly once, so the net result is one toggle, and the
        // viewer's entry gets the final state.
        mnuDecDiag->setChecked(!mnuDecDiag->isChecked());
        mnuDecDiag_Click();
    });
    for (QAction *a : menu->findChildren<QAction *>())
        addAction(a); // shortcuts work while the menu is closed
    return menu;
}

// The tag decides the tick's role. An empty DecryptSessionTag means a requested session has not
// started yet, so the timer stops and a session starts under a new tag. A set tag means the tick
// polls that running session.
void frmMain::tmrDecrypt_Timer()
{
    SharedState &s = shared();
    if (s.DecryptSessionTag.isEmpty()) {
        tmrDecrypt.stop();
        s.DecryptSessionTag = RandomTag();
        StartDecryptSession();
        return;
    }
    const QString tag = s.DecryptSessionTag;
    // The session's files are found from the program folder, the tag and RetText[5]; every later
    // step here works on this same set.
    const DecryptSessionFiles files = decryptSessionFiles(s.ProgramDir, tag, s.RetText[5]);
    if (!decryptSessionEnded(files)) {
        // While the session runs, each tick restarts the viewer's update timer with the decrypt
        // folder in its Tag, if the viewer is loaded.
        if (!s.DecryptFolder.isEmpty() && s.ViewerLoaded) {
            frmViewer &viewer = Viewer::get();
            viewer.tmrUpdate.Tag = StripSlash(s.DecryptFolder) + u' ';
            viewer.tmrUpdate.start();
        }
        return;
    }

    tmrDecrypt.stop();
    // At the session's end, the viewer's update timer is re-armed with the " Refresh" form of its
    // Tag and a 200 ms interval.
    if (!s.DecryptFolder.isEmpty() && s.ViewerLoaded) {
        frmViewer &viewer = Viewer::get();
        viewer.tmrUpdate.stop();
        viewer.tmrUpdate.Tag = StripSlash(s.DecryptFolder) + QStringLiteral(" Refresh");
        viewer.tmrUpdate.setInterval(200);
        viewer.tmrUpdate.start();
    }
    s.RetrievalLog += QStringLiteral("\r\n") + stamp() + QStringLiteral(" Decrypt Session ") + tag
                      + QStringLiteral(" Completed\r\n");

    // If the result cannot be read, the session is dropped. The tag is cleared so the next request
    // starts afresh, and the session's files are not removed.
    const RunFileReading reading = readSessionResult(files);
    if (!reading.readable) {
        MsgBox(QStringLiteral("An error has occurred.\r\n") + reading.error, vbCritical, QStringLiteral("Decrypt Error"));
        tmrDecrypt.stop();
        s.DecryptSessionTag.clear();
        // The session's files stay for a look, but not the passphrases.
        askToWipePassFile(files.passFile);
        return;
    }
    const QString message = reading.message;
    // A message from the decryptor is logged and shown, but the steps below still run: the
    // clipboard is filled and the session's files are removed.
    if (!message.isEmpty()) {
        s.RetrievalLog += QStringLiteral("     Decrypt: ") + message + QStringLiteral("\r\n");
        MsgBox(message, vbCritical, QStringLiteral("Decrypt Error"));
    }

    if (s.DecryptTarget == 0) {
        // The clipboard is cleared and then set only when the session produced output text; with
        // no text, the clipboard keeps what it had.
        if (const std::optional<QString> text = takeSessionOutput(files)) {
            desktop().clearClipboard();
            desktop().setClipboardText(*text);
        }
    }
    removeSessionFiles(files);

    // Mail that arrived during the session starts a new session at once. This happens only when
    // RetCheck[8] is 1, no retrieval is running and DecryptCount is above zero. Source 1 with
    // target 3 matches the "To &Auto" entry under New Email, and this path skips the
    // passphrase-file prompt.
    if (s.RetCheck[8] == 1 && !s.RetrievalRunning && s.DecryptCount > 0) {
        s.DecryptSource = 1;
        s.DecryptTarget = 3;
        s.DecryptSessionTag = RandomTag();
        StartDecryptSession();
        return;
    }
    s.DecryptSessionTag.clear();
    s.DecryptOutputCount = 0;
    askToWipePassFile(files.passFile);
}

// Only records the source and target. The session itself starts on the next tick, and only if
// DecryptSessionTag is empty then; with a tag still set, that tick polls the old session instead.
// The callers use source 0 for the clipboard, 1 for new mail and 2 for input files.
void frmMain::requestDecryptSession(quint8 source, quint8 target)
{
    shared().DecryptSource = source;
    shared().DecryptTarget = target;
    startDecryptTick();
}

// The watcher's next tick, 50 ms on, starts the requested session.
void frmMain::startDecryptTick()
{
    tmrDecrypt.setInterval(50);
    tmrDecrypt.start();
}

void frmMain::mnuDecMail_Click(int index)
{
    SharedState &s = shared();
    if (s.DecryptCount == 0) {
        MsgBox(QStringLiteral("There is no new email to decrypt."), vbInformation, QStringLiteral("Decrypt New Email"));
        return;
    }
    if (!ConfirmAbortDecrypt())
        return;
    // The new-mail count and the normal window icon are reset for To Inbox, and for To Output File
    // when RetCheck[1] is 4.
    if (index == 1 || (index == 2 && s.RetCheck[1] == 4)) {
        s.NewMailCount = 0;
        setWindowIcon(cmdExit->icon()); // the normal icon again
    }
    requestDecryptSession(1, quint8(index));
}

void frmMain::mnuDecClip_Click(int index)
{
    if (!ConfirmAbortDecrypt())
        return;
    requestDecryptSession(0, quint8(index));
}

void frmMain::mnuDecInput_Click(int index)
{
    if (!ConfirmAbortDecrypt())
        return;
    requestDecryptSession(2, quint8(index));
}

// Flips the check and copies the new state to the viewer's own Diagnostic entry when the viewer is
// loaded. The callback given to setDecryptHost reads this check.
void frmMain::mnuDecDiag_Click()
{
    mnuDecDiag->setChecked(!mnuDecDiag->isChecked());
    if (shared().ViewerLoaded)
        Viewer::get().mnuDecDiag->setChecked(mnuDecDiag->isChecked());
}

} // namespace morvel
