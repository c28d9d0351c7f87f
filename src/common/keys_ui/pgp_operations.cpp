// The PGP front end's operations (see pgp_operations.h).
#include "pgp_operations.h"

#include "desktop.h"
#include "dialogs.h"
#include "dos_session.h"
#include "frm_keys.h"
#include "key_listing.h"
#include "pgp_front_end.h"
#include "shared_state.h"
#include "text_file.h"
#include "text_codec.h"
#include "text_helpers.h"
#include "wipe_file.h"

#include <QFile>
#include <QFileInfo>

namespace morvel {

namespace {
// Every work file of the front end is built here: the work folder setting, a slash, then the name.
// The input, output and key files therefore all share one folder.
QString workFile(const QString &name)
{
    return shared().Settings[SetWorkPath] + u'/' + name;
}

// error must point to a string: when the file cannot be opened it receives Qt's reason and nullopt
// comes back; otherwise the whole content comes back as bytes.
std::optional<QByteArray> readWholeFile(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return std::nullopt;
    }
    return f.readAll();
}

// Decrypt and Sign are the operations whose output carries readable text, so their leftover output
// is wiped rather than only deleted.
bool holdsPlainText(int op)
{
    return op == OpDecrypt || op == OpSign;
}

// Wipes a file that may hold plain text; deletes one that holds none.
void disposeOf(const QString &path, bool plain)
{
    // A missing file is left alone, so callers may dispose of a path that was never written.
    if (!QFileInfo::exists(path))
        return;
    if (plain)
        WipeFile(path);
    else
        QFile::remove(path);
}

// The key chosen in the key window: the text before the first blank.
QString pickOneKey(const QString &title)
{
    // PickKey gives empty text on Cancel, so a cancelled pick yields an empty key, which the
    // callers treat as giving up.
    return firstWord(PickKey(title, QString()));
}

// nullopt when the dialog is cancelled or returns only blanks; callers stop the whole operation on
// nullopt.
std::optional<QString> chooseFile(const QString &title, int flags, const QString &initDir)
{
    FileDialogRequest request;
    request.title = title;
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.flags = flags;
    request.initDir = initDir;
    const std::optional<QString> chosen = dialogs().openFile(request);
    if (!chosen || chosen->trimmed().isEmpty())
        return std::nullopt;
    return chosen;
}
} // namespace

// The three work file names are fixed, so each run reuses the same files; the runs below remove or
// wipe them before and after use so that a leftover file never passes for a fresh result.
QString pgpInputFile()
{
    return workFile(QStringLiteral("MRV_MSG.asc"));
}

QString pgpOutputFile()
{
    return workFile(QStringLiteral("MRV_MSG.tmp"));
}

QString pgpKeyFile()
{
    return workFile(QStringLiteral("MRVKey.asc"));
}

// Order of work: title, source, target, keys, arguments, then writing the clipboard text, one DOS
// session, and reading the output back. Every early return before the session leaves the work
// folder as it was.
void RunPGPOperation(int op, int source, int target)
{
    const std::optional<QString> title = pgpOperationTitle(op, source, target);
    // When pgpOperationTitle gives no title, the call does nothing at all, not even a message.
    if (!title)
        return;
    SharedState &s = shared();
    // Shows the error under "<title> Error" and clears the shared DOS tag file name.
    auto fail = [&](const QString &description) {
        MsgBox(QStringLiteral("An error has occurred.\r\n") + description, vbCritical, *title + QStringLiteral(" Error"));
        s.DOSTagFile.clear();
    };

    PGPOperationChoice choice;
    choice.op = op;
    choice.flags = pgpOptionFlags(op, source, target);

    // The source. Clipboard text is written to the work folder only once
    // every choice is made, so a cancelled choice leaves no plain text there.
    QString clip;
    // Certify Key acts on a key already in the ring, so it asks for no source whatever source
    // says.
    if (op != OpCertifyKey) {
        if (source == SourceClipboard) {
            clip = desktop().clipboardText();
            // Decrypt and Add Key need an armoured block, so clipboard text without the
            // "-----BEGIN PGP" header stops here with a hint.
            if (clip.isEmpty() || ((op == OpDecrypt || op == OpAddKey) && !clip.contains(u"-----BEGIN PGP"))) {
                MsgBox(QStringLiteral("Please copy the message to the clipboard"), vbInformation,
                       QStringLiteral("Message Not Found in Clipboard"));
                return;
            }
            // Ops 1 to 3 take plain text from the clipboard; its first 300 characters are shown,
            // and Cancel stops before anything is written.
            if (op >= OpEncrypt && op <= OpEncryptSign &&
                MsgBox(QStringLiteral("Please verify clipboard contents:\r\n\r\n") + clip.left(300),
                       vbQuestion | vbOKCancel, QStringLiteral("Verify Clipboard")) == vbCancel)
                return;
            // Only the path is set here; the text itself is written after the arguments are built.
            choice.input = pgpInputFile();
        } else {
            const auto chosen = chooseFile(QStringLiteral("Open Source File - ") + *title,
                                           cdlOFNFileMustExist | cdlOFNHideReadOnly, s.PGPScratch2);
            if (!chosen)
                return;
            choice.input = *chosen;
            // The folder that ParsePath gives is kept and becomes the start folder of the next
            // source dialog.
            s.PGPScratch2 = ParsePath(*chosen, 0);
        }
    }

    // Only ops 0 to 3 produce output; Add Key and Certify Key have no target.
    if (op <= OpEncryptSign) {
        if (target == TargetClipboard) {
            choice.output = pgpOutputFile();
        } else {
            const auto chosen = chooseFile(QStringLiteral("Open Destination File - ") + *title,
                                           cdlOFNPathMustExist | cdlOFNHideReadOnly, s.PGPScratch1);
            if (!chosen)
                return;
            choice.output = *chosen;
            s.PGPScratch1 = ParsePath(*chosen, 0);
        }
    }

    if (op == OpEncrypt || op == OpEncryptSign) {
        // The pick may hold several keys, so the text up to textBeforeThreeBlanks's cut is kept
        // instead of one word; a blank result ends the run.
        choice.recipients = textBeforeThreeBlanks(PickKey(QStringLiteral("Select Recipient's Keys - ") + *title, {}));
        if (choice.recipients.trimmed().isEmpty())
            return;
    }
    if (op == OpCertifyKey) {
        choice.key = pickOneKey(QStringLiteral("Select Key To Be Certified - ") + *title);
        if (choice.key.trimmed().isEmpty())
            return;
    }
    if (op == OpSign || op == OpEncryptSign || op == OpCertifyKey) {
        choice.signer = pickOneKey(QStringLiteral("Select Key For Signature - ") + *title);
        if (choice.signer.trimmed().isEmpty())
            return;
    }
    // The certifier is optional, so an empty pick does not stop the run.
    if (op == OpAddKey)
        choice.certifier = pickOneKey(QStringLiteral("Select Key For Certification (Optional) - ") + *title);

    // Arguments are built only after every choice, so a failure here is reported through fail
    // before any file is written.
    const CommandText arguments = pgpOperationArguments(choice);
    if (!arguments.ok()) {
        fail(arguments.error);
        return;
    }

    // These repeat the conditions under which input and output were set to work files: Certify Key
    // has no source, and ops above 3 have no target.
    const bool fromClipboard = op != OpCertifyKey && source == SourceClipboard;
    const bool toClipboard = op <= OpEncryptSign && target == TargetClipboard;
    // Plain text in the work folder goes as soon as PGP is done with it.
    auto cleanInput = [&] {
        if (!fromClipboard)
            return;
        if (op == OpAddKey)
            disposeOf(choice.input, false);
        else
            disposeOf(choice.input, op != OpDecrypt);
    };
    // Output left by an earlier run that was cut short must not pass for this
    // run's result.
    if (toClipboard)
        disposeOf(choice.output, true);
    if (fromClipboard) {
        // Plain text on its way to PGP: readable by the user alone.
        const Result written = writePrivateFile(choice.input, clip.toUtf8());
        // A failed write stops before PGP runs; any stale output was already cleared just above.
        if (!written) {
            fail(written.errorString);
            return;
        }
    }

    DOSSessionRequest request;
    request.pif = WindowedPif;
    request.mode = u'P';
    // The PGP command setting, one blank, then the built arguments: a setting "pgp" and arguments
    // "ARGS" give "pgp ARGS".
    request.command = s.Settings[SetPGPCommand] + u' ' + arguments.text;
    request.task = QStringLiteral("PGP: ") + *title;
    request.busyTitle = QStringLiteral("Paste PGP Key");
    // Every outcome but Finished ends the run here, and each of them first cleans the clipboard
    // input.
    switch (RunDOSSession(request)) {
    case DOSSessionOutcome::Cancelled:
        cleanInput();
        return;
    case DOSSessionOutcome::StartFailed:
        cleanInput();
        fail(QStringLiteral("The DOS session could not be started."));
        return;
    case DOSSessionOutcome::Aborted:
        // PGP was stopped: what it left is not a result.
        if (toClipboard)
            disposeOf(choice.output, holdsPlainText(op));
        cleanInput();
        return;
    case DOSSessionOutcome::Finished:
        break;
    }

    // A finished session that left no output file is reported, yet the input is still cleaned at
    // the end.
    if (op <= OpEncryptSign) {
        if (!QFileInfo::exists(choice.output)) {
            MsgBox(QStringLiteral("Output Not Found"), vbCritical, QStringLiteral("File Not Found"));
        } else if (toClipboard) {
            QString error;
            const std::optional<QByteArray> bytes = readWholeFile(choice.output, &error);
            // The clipboard changes only when the read succeeded; the output file is disposed of
            // either way.
            if (bytes) {
                desktop().clearClipboard();
                desktop().setClipboardText(decodeText(*bytes));
            }
            disposeOf(choice.output, holdsPlainText(op));
            // fail returns at once, so the input is cleaned first.
            if (!bytes) {
                cleanInput();
                fail(error);
                return;
            }
        }
    }
    // Every path that reaches the end, file output included, cleans the clipboard input.
    cleanInput();
}

// Parses the reference, builds the command with keyCommandText, removes a stale key file, runs one
// DOS session and, when extracting, reads the key file and removes it.
QString RunKeyCommand(const QString &keyRef, bool remove)
{
    // An empty reference runs nothing and gives empty text.
    if (keyRef.isEmpty())
        return {};
    SharedState &s = shared();
    // Returns empty text so that each "return fail(...)" also gives the caller an empty result.
    auto fail = [&](const QString &description) {
        QString text = QStringLiteral("An error occurred while accessing PGP key.");
        if (!description.isEmpty())
            text += QStringLiteral("\r\n") + description;
        MsgBox(text, vbCritical, QStringLiteral("PGP Key Error"));
        s.DOSTagFile.clear();
        return QString();
    };

    const KeyReference ref = parseKeyReference(keyRef);
    const CommandText command = keyCommandText(s.Settings[SetPGPCommand], ref, remove, s.Settings[SetWorkPath]);
    if (!command.ok())
        return fail(command.error);
    const QString keyFile = pgpKeyFile();
    // A key left by an earlier run must not be handed out as this one.
    if (!remove && QFileInfo::exists(keyFile))
        QFile::remove(keyFile);

    DOSSessionRequest request;
    request.command = command.text;
    request.busyTitle = QStringLiteral("Paste PGP Key");
    if (remove) {
        request.pif = WindowedPif;
        request.mode = u'D';
        request.task = QStringLiteral("PGP: Deleting Key");
    } else {
        request.pif = MinimizedPif;
        request.mode = u'd';
        request.task = QStringLiteral("PGP: Extracting Key");
    }
    const DOSSessionOutcome outcome = RunDOSSession(request);
    if (outcome == DOSSessionOutcome::StartFailed)
        return fail(QStringLiteral("The DOS session could not be started."));
    // Deleting never returns text; after extracting, a missing key file means nothing was
    // extracted and gives empty text without a message.
    if (remove || !QFileInfo::exists(keyFile))
        return {};
    // A key file left by a cancelled or aborted session is discarded rather than handed out.
    if (outcome != DOSSessionOutcome::Finished) {
        QFile::remove(keyFile);
        return {};
    }
    QString error;
    const std::optional<QByteArray> bytes = readWholeFile(keyFile, &error);
    // The key file is removed right after reading, whether or not the read worked.
    QFile::remove(keyFile);
    if (!bytes)
        return fail(error);
    return decodeText(*bytes);
}

bool KeyAction(int op)
{
    const QString title = op != 0 ? QStringLiteral("Select Key To Delete") : QStringLiteral("Select Key To Extract");
    QString key = firstWord(PickKey(title, QString()));
    if (key.isEmpty())
        return false;
    // With no shared KeyRingName, the ring named on the key window's label is appended, so the
    // command acts on the ring last listed there: key "ABCD" and ring "ring.pgp" give "ABCD
    // (ring.pgp)".
    if (shared().KeyRingName.isEmpty()) {
        const QString ring = ringFromKeysLabel(KeysWindow::get().lblKeys->text());
        if (!ring.isEmpty())
            key += QStringLiteral(" (") + ring + u')';
    }
    const QString text = RunKeyCommand(key, op == 1);
    // The clipboard is set to the returned text, which is empty when nothing was extracted.
    if (op == 0) {
        desktop().clearClipboard();
        desktop().setClipboardText(text);
    }
    // True once a key was picked, whatever the PGP run did.
    return true;
}

} // namespace morvel
