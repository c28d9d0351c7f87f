// DEC.INI maintenance (see export_dec_ini.h). The rewrite itself is
// rewriteDecIni; this file finds the file, runs PGP and handles the files.
// The typed passphrase rides in the session string on the launcher's
// standard input (never a command line) and is overwritten when done.
#include "export_dec_ini.h"

#include "dec_ini_rewrite.h"
#include "dialogs.h"
#include "dos_session.h"
#include "file_lookup.h"
#include "passphrase_switch.h"
#include "shared_state.h"
#include "text_file.h"
#include "text_helpers.h"
#include "wipe_file.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace morvel {

namespace {

const QString ExportErrorTitle = QStringLiteral("Decrypt Export Error");

struct UnexpectedError {
    QString text;
};

// A DEC.INI folder as typed: a trailing "dec.ini" and one trailing "/" off.
QString normaliseFolder(QString folder)
{
    if (folder.right(7).toLower() == QLatin1String("dec.ini"))
        folder.chop(7);
    return StripSlash(folder);
}

// The plain or encrypted DEC.INI in the folder; "" when neither exists.
QString findDecIni(const QString &folder)
{
    for (const QString &name : {QStringLiteral("dec.ini"), QStringLiteral("dec.pgp")})
        if (existsNoCase(folder, name))
            return findNoCase(folder, name);
    return {};
}

void overwrite(QString &secret)
{
    secret.fill(u'@');
}

// Runs PGP on DEC.INI in a DOS session: minimised with the passphrase in
// the session string, or windowed so that the user types it to PGP. False
// when the user gave up waiting for another session.
bool runPgp(const QString &passphrase, const QString &arguments, const QString &task)
{
    const QString pgp = shared().Settings[SetPGPCommand];
    DOSSessionRequest request;
    request.task = task;
    request.busyTitle = QStringLiteral("Paste PGP Key");
    if (!passphrase.isEmpty()) {
        request.pif = MinimizedPif;
        request.mode = u'd';
        request.command = pgp + QStringLiteral(" +bat +f ") + passphraseSwitch(passphrase) + u' ' + arguments;
    } else {
        request.pif = WindowedPif;
        request.mode = u'D';
        request.command = pgp + u' ' + arguments;
    }
    return RunDOSSession(request) != DOSSessionOutcome::Cancelled;
}

// Replaces dec.ini by the new text. The old file keeps a second name until
// the new one has taken its place, so a crash in between never leaves the
// folder without a DEC.INI; then the old text is wiped.
void replaceDecIni(const QString &folder, const QString &decIni, const QByteArray &text)
{
    const QString fresh = folder + QStringLiteral("/decnew.tmp");
    const QString old = folder + QStringLiteral("/decold.tmp");
    if (const Result written = writePrivateFile(fresh, text); !written)
        throw UnexpectedError{written.errorString};
    QFile::remove(old);
    if (::link(QFile::encodeName(decIni).constData(), QFile::encodeName(old).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        WipeFile(fresh);
        throw UnexpectedError{why};
    }
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(decIni).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(old);
        WipeFile(fresh);
        throw UnexpectedError{why};
    }
    WipeFile(old);
}

// The rewrite of the plain DEC.INI in folder, with its boxes.
void rewrite(const QString &folder, const DecIniNym &nym)
{
    const QString decIni = findNoCase(folder, QStringLiteral("dec.ini"));
    QFile in(decIni);
    if (!in.open(QIODevice::ReadOnly))
        throw UnexpectedError{in.errorString()};
    const QByteArray bytes = in.readAll();
    in.close();

    const DecIniRewrite r = rewriteDecIni(splitByteLines(bytes), nym);
    if (r.outcome == DecIniRewrite::NoVersionLine) {
        MsgBox(QStringLiteral("Invalid DEC.INI file."), vbCritical, ExportErrorTitle);
        return;
    }
    if (r.version < 2 &&
        MsgBox(QStringLiteral("Incorrect version DEC.INI file.  Continue anyway?"), vbOKCancel | vbExclamation,
               QStringLiteral("Incorrect Version")) == vbCancel)
        return;
    if (r.outcome == DecIniRewrite::NoEndBlock) {
        MsgBox(QStringLiteral("No ---endblock line found for prior block set.  Changes aborted."), vbCritical,
               ExportErrorTitle);
        return;
    }
    if (r.keyEntryAdded) {
        MsgBox(QStringLiteral("The secret-key passphrase for ") + nym.account +
                   QStringLiteral(" was\r\nnot found in DEC.INI and has been added."),
               vbInformation, QStringLiteral("Secret-Key Passphrase Added"));
        if (r.withoutKeyId)
            MsgBox(QStringLiteral("For better performance in Decrypt, it is recommended that you\r\n"
                                  "enter the KeyID for your key in the Nym Accounts Registry\r\n"
                                  "in the form 0xA1B2C3D4 and press Export."),
                   vbInformation, QStringLiteral("KeyID Recommendation"));
    }
    replaceDecIni(folder, decIni, joinCrLf(r.lines));
}

} // namespace

void ExportDECINI(int nymIndex)
{
    SharedState &s = shared();
    if (nymIndex < 0 || nymIndex >= int(s.NymTable.size()) || s.NymTable[nymIndex][0].isEmpty())
        return;
    const DecIniNym nym{s.NymTable[nymIndex][0], s.NymTable[nymIndex][1], s.NymTable[nymIndex][2],
                        s.NymConvPass[nymIndex][0], s.NymConvPass[nymIndex][1]};
    // An empty work path would put the plain copy in the root folder.
    const QString work = s.Settings[SetWorkPath].isEmpty() ? s.ProgramDir : StripSlash(s.Settings[SetWorkPath]);
    QString passphrase;
    try {
        QString folder = s.NymOptions[2].trimmed();
        folder = normaliseFolder(folder.isEmpty() ? s.ProgramDir + QStringLiteral("/Dec") : folder);
        QString found = findDecIni(folder);
        if (found.isEmpty()) {
            const std::optional<QString> typed =
                InputBox(QStringLiteral("Please enter the path to DEC.INI:"), QStringLiteral("DEC.INI Not Found"),
                         folder);
            if (!typed || typed->isEmpty())
                return;
            folder = normaliseFolder(*typed);
            found = findDecIni(folder);
            if (found.isEmpty()) {
                MsgBox(QStringLiteral("File ") + folder + QStringLiteral("/dec.ini was not found."), vbCritical,
                       QStringLiteral("File Not Found"));
                return;
            }
            s.NymOptions[2] = folder;
            s.UserDataChanged = true;
        }
        if (QFileInfo(found).fileName().toLower() != QLatin1String("dec.pgp")) {
            rewrite(folder, nym);
            return;
        }

        const QString encrypted = found;
        const QString plain = work + QStringLiteral("/dec.ini");
        passphrase = PasswordBox(QStringLiteral("DEC.INI is secured.  Please enter passphrase:\r\n"
                                                "(Press Enter to enter your passphrase directly to PGP.)"),
                                 QStringLiteral("Passphrase to DEC.INI"))
                         .value_or(QString());
        if (!runPgp(passphrase,
                    quoteDosArgument(encrypted) + QStringLiteral(" -o ") + quoteDosArgument(plain),
                    QStringLiteral("PGP: Decrypting DEC.INI"))) {
            overwrite(passphrase);
            return;
        }
        if (!QFileInfo::exists(plain)) {
            MsgBox(QStringLiteral("Decrypt of DEC.INI was unsuccessful."), vbCritical,
                   QStringLiteral("Decrypt DEC.INI Error"));
            overwrite(passphrase);
            return;
        }

        rewrite(work, nym);

        // The decrypted copy is always encrypted back and wiped, whatever
        // the rewrite said.
        if (runPgp(passphrase,
                   QStringLiteral("-cw ") + quoteDosArgument(plain) + QStringLiteral(" -o ") +
                       quoteDosArgument(encrypted),
                   QStringLiteral("PGP: Encrypting DEC.INI"))) {
            if (!QFileInfo::exists(encrypted))
                MsgBox(QStringLiteral("Encrypt of DEC.INI was unsuccessful."), vbCritical,
                       QStringLiteral("Encrypt DEC.INI Error"));
        }
        if (QFileInfo::exists(plain) &&
            MsgBox(QStringLiteral("Update and Encrypt of DEC.INI appears unsuccessful.\r\n"
                                  "Warning: Temporary file ") +
                       plain + QStringLiteral(" remains.  Wipe it now?"),
                   vbYesNo | vbExclamation, QStringLiteral("Temporary File Remains")) == vbYes)
            WipeFile(plain);
        overwrite(passphrase);
    } catch (const UnexpectedError &error) {
        overwrite(passphrase);
        MsgBox(QStringLiteral("An error occurred updating DEC.INI.\r\n") + error.text +
                   QStringLiteral("\r\n\r\nWarning: Unsecured DEC.INI or temporary files in ") + work +
                   QStringLiteral(" may remain."),
               vbCritical, ExportErrorTitle);
    }
}

} // namespace morvel
