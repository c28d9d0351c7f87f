// Session start and abort of the mail decryptor.
#include "decrypt_session.h"

#include "clock.h"
#include "date_forms.h"
#include "desktop.h"
#include "dialogs.h"
#include "dos_session.h"
#include "folder_helpers.h"
#include "launcher_environment.h"
#include "pass_file_writer.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "text_codec.h"
#include "text_file.h"
#include "wipe_file.h"

#include <QFile>
#include <QFileInfo>
#include <optional>

namespace morvel {

namespace {

// The decryptor of the running session is kept so that giving it up can
// stop it; all of it lives in the shared state, which tests reset.
SharedState::DecryptProcessState &host()
{
    // The timer and the diagnostic callback are set by setDecryptHost; decryptor holds the started
    // program's id.
    return shared().DecryptProcess;
}

void stopTimer()
{
    if (host().timer)
        host().timer->stop();
}

// Every failure path of StartDecryptSession ends here, so the timer stops and the tag is cleared
// whatever step failed.
void abortExit()
{
    stopTimer();
    shared().DecryptSessionTag.clear();
}

// Only existing files are wiped, so this can be called for a file the session never wrote.
void wipeIfPresent(const QString &path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        WipeFile(path);
}

} // namespace

void setDecryptHost(QTimer *decryptTimer, std::function<bool()> diagnosticMode)
{
    host().timer = decryptTimer;
    host().diagnostic = std::move(diagnosticMode);
}

// With programDir "/p", tag "AB12" and pass file "/w/PassFile.tmp" this gives "-MRVX /p/AB12 -JI
// /w/PassFile.tmp".
QString decryptorArguments(const QString &programDir, const QString &tag, const QString &passFileName)
{
    return QStringLiteral("-MRVX ") + programDir + u'/' + tag + QStringLiteral(" -JI ") + passFileName;
}

// Reads the tag already in DecryptSessionTag; it does not make one.
void StartDecryptSession()
{
    SharedState &s = shared();
    auto &t = s.RetText;
    // Indices 1, 2 and 5 are the inbox, attachment and work folders, as the defaults below show.
    for (int i : {1, 2, 5})
        t[i] = StripSlash(t[i]);
    if (t[1].isEmpty())
        t[1] = s.ProgramDir + QStringLiteral("/Inbox");
    if (t[2].isEmpty())
        t[2] = s.ProgramDir + QStringLiteral("/Attach");
    if (t[5].isEmpty())
        t[5] = s.Settings[SetWorkPath];
    bool folders = true;
    // EnsureDir stands first in the expression, so every folder is tried even after one has
    // failed.
    for (int i : {1, 2, 5})
        folders = EnsureDir(t[i]) && folders;
    if (!folders)
        return abortExit();

    const QString clipboardInput = t[5] + QStringLiteral("/DEC_MSG.1");
    // Source 0 is the clipboard, 1 a list of mail files, 2 the single file in RetText[3]; any
    // other value aborts.
    switch (s.DecryptSource) {
    case 0:
        break; // written below, once nothing else can stop the start
    case 1:
        if (s.DecryptCount <= 0)
            return abortExit();
        if (!QFileInfo::exists(s.DecryptInput[0])) {
            MsgBox(QStringLiteral("Input mail file ") + s.DecryptInput[0] + QStringLiteral(" not found."), vbCritical,
                   QStringLiteral("Decrypt Error"));
            return abortExit();
        }
        break;
    case 2: {
        // For a single file, either the file itself or a path built from parts of it and ending in
        // ".1" counts as present.
        const QString sibling = ParsePath(t[3], 0) + ParsePath(t[3], 2) + QStringLiteral(".1");
        if (!QFileInfo::exists(t[3]) && !QFileInfo::exists(sibling)) {
            MsgBox(QStringLiteral("Input file ") + t[3] + QStringLiteral(" not found."), vbCritical,
                   QStringLiteral("Decrypt Error"));
            return abortExit();
        }
        break;
    }
    default:
        return abortExit();
    }
    // RetCheck[13] is the switch the PassFile writes as FixedSize, and that output needs an
    // Inbox/Fixed folder.
    if (s.RetCheck[13] == 1 && !EnsureDir(t[1] + QStringLiteral("/Fixed")))
        return abortExit();

    // Target 3 is resolved here: it becomes 1 (the inbox) when RetCheck[1] is 3, else 2; other
    // targets, such as 4, keep the folder the caller set.
    if (s.DecryptTarget == 3)
        s.DecryptTarget = s.RetCheck[1] == 3 ? 1 : 2;
    if (s.DecryptTarget == 1)
        s.DecryptFolder = t[1];
    else if (s.DecryptTarget == 0 || s.DecryptTarget == 2)
        s.DecryptFolder.clear();

    // The input list moves to DecryptOutput, which the PassFile's InputList reads, and the input
    // side is emptied for the next request.
    if (s.DecryptSource == 1) {
        s.DecryptOutput.clear();
        for (int i = 0; i < s.DecryptCount && i < int(s.DecryptInput.size()); ++i)
            s.DecryptOutput.append(s.DecryptInput[i]);
        s.DecryptOutputCount = s.DecryptCount;
        s.DecryptCount = 0;
        for (QString &entry : s.DecryptInput)
            entry.clear();
    }

    if (s.DecryptSource == 0) {
        const Result written = writePrivateFile(clipboardInput, encodeText(desktop().clipboardText()));
        if (!written) {
            MsgBox(QStringLiteral("Unable to write ") + clipboardInput + QStringLiteral("\r\n") +
                       written.errorString,
                   vbCritical, QStringLiteral("Decrypt Error"));
            return abortExit();
        }
    }
    // With no callback handed over, diagnostic mode counts as off.
    const bool diagnostic = host().diagnostic && host().diagnostic();
    s.PassFileName = t[5] + QStringLiteral("/PassFile.tmp");
    // A PassFile that was partly written is wiped before the error is shown.
    if (const Result written = writePrivateFile(s.PassFileName, passFileBytes(s, diagnostic)); !written) {
        wipeIfPresent(s.PassFileName);
        MsgBox(QStringLiteral("Unable to write ") + s.PassFileName + QStringLiteral("\r\n") + written.errorString,
               vbCritical, QStringLiteral("Decrypt Error"));
        return abortExit();
    }

    // Diagnostic mode forces the windowed launcher; RetCheck[4] is the switch written as MinRun.
    const bool windowed = diagnostic || s.RetCheck[4] == 0;
    StartRequest start;
    start.program = s.ProgramDir + (windowed ? QStringLiteral("/DecWin.pif") : QStringLiteral("/DecMin.pif"));
    start.workingDirectory = s.ProgramDir;
    start.windowStyle = windowed ? vbNormalFocus : vbMinimizedFocus;
    // The arguments go on standard input, as in startDOSProgram.
    start.standardInput = decryptorArguments(s.ProgramDir, s.DecryptSessionTag, s.PassFileName).toUtf8();
    start.environment = launcherEnvironment();
    noteWindowlessRun(start);
    host().decryptor = desktop().startProgram(start);
    // A start that failed leaves no decryptor to stop later, so the clipboard input goes too.
    if (!host().decryptor) {
        // Nothing will read the PassFile now: it goes at once.
        wipeIfPresent(s.PassFileName);
        if (s.DecryptSource == 0)
            QFile::remove(clipboardInput);
        MsgBox(QStringLiteral("Unable to start the decryption program ") + start.program, vbCritical,
               QStringLiteral("Decrypt Error"));
        return abortExit();
    }

    const QDateTime when = now();
    s.RetrievalLog += QStringLiteral("\r\n") + mediumDate(when.date()) + u' ' + mediumTime(when.time())
                      + QStringLiteral(" Decrypt Session ") + s.DecryptSessionTag + QStringLiteral(" Initiated\r\n");
    // Results are polled every 2 seconds; without a handed-over timer nothing polls.
    if (host().timer) {
        host().timer->setInterval(2000);
        host().timer->start();
    }
}

bool ConfirmAbortDecrypt()
{
    SharedState &s = shared();
    if (s.DecryptSessionTag.isEmpty())
        return true;
    const int answer = MsgBox(QStringLiteral("A mail decryption session appears to be running.\r\n"
                                             "Abort current decryption session?"),
                              vbYesNo | vbDefaultButton2, QStringLiteral("Decrypt Session in Progress"));
    // Any answer but Yes, the default button included, keeps the session running.
    if (answer != vbYes)
        return false;
    AbandonDecryptSession();
    return true;
}

void AbandonDecryptSession()
{
    SharedState &s = shared();
    stopTimer();
    s.DecryptSessionTag.clear();
    // The decryptor stops before its files are cleared away, so it cannot
    // write into the next session's.
    if (host().decryptor) {
        desktop().stopProgram(*host().decryptor);
        host().decryptor.reset();
    }
    // RetText[5] is the work folder that StartDecryptSession stripped and defaulted, so the same
    // files are found; the clipboard input is only removed, not wiped.
    const QString work = StripSlash(s.RetText[5]);
    wipeIfPresent(s.PassFileName);
    wipeIfPresent(work + QStringLiteral("/DEC_MSG.tmp"));
    QFile::remove(work + QStringLiteral("/DEC_MSG.1"));
}

} // namespace morvel
