// The install wizards (see install_wizard.h). Line breaks in the boxes are
// single carriage returns; two make a paragraph break.
#include "install_wizard.h"

#include "autoexec_file.h"
#include "autoexec_update.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "shared_state.h"
#include "text_helpers.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <optional>

namespace morvel {

namespace {

// A single carriage return breaks a line in the boxes, so two leave an empty line between
// paragraphs.
const QString Paragraph = QStringLiteral("\r\r");
const QString Restart = QStringLiteral("You may restart this wizard by selecting Tools|Wizard|Install PGP");
const QString AutoexecPrompt = QStringLiteral(
    "Your Autoexec.BAT file will now be updated.  The original file will be copied to 'Autoexec.MRV'");

// A typed answer: its first line, trimmed; nothing on Cancel or empty.
std::optional<QString> ask(const QString &prompt, const QString &title, const QString &defaultText)
{
    const std::optional<QString> answer = InputBox(prompt, title, defaultText);
    if (!answer)
        return std::nullopt;
    // Only the text before the first CR or LF counts, so "C:\PGP\r\nmore" gives "C:\PGP"; an
    // answer that is blank after trimming is treated like Cancel.
    const QString first = answer->section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0).trimmed();
    if (first.isEmpty())
        return std::nullopt;
    return first;
}

bool programIn(const QString &folder, const QString &program)
{
    // The name is looked up in the folder by findNoCase, and the match must be a regular file with
    // execute permission, so a folder named pgp does not pass.
    const QFileInfo file(findNoCase(folder, program));
    return file.isFile() && file.isExecutable();
}

QString autoexecFile()
{
    // The wizards edit the program's own Autoexec.BAT, found from the program folder.
    return autoexecPath(shared().ProgramDir);
}

// Reports a failure after Autoexec.BAT has been edited; the text matches UpdateAutoexec's box, but
// the title differs.
void installError(const QString &why)
{
    MsgBox(QStringLiteral("An error has occurred.  Unable to continue.\r") + why, vbCritical,
           QStringLiteral("Install Error"));
}

} // namespace

void RunPgpWizard()
{
    SharedState &s = shared();
    // Step 1 offers the program folder as the default; Cancel or a blank answer ends the wizard
    // before anything changes.
    const std::optional<QString> typed = ask(
        QStringLiteral("Download PGP 2.6.2 or 2.6.3.  (See Corvix Software page for locations.)  Unzip the file "
                       "into a folder such as C:\\PGP") +
            Paragraph +
            QStringLiteral("Tip:  Most PGP distributions contain a zip file within a zip file, so they must be "
                           "unzipped twice.") +
            Paragraph + QStringLiteral("Enter your PGP folder below: (You must unzip the files before proceeding.)"),
        QStringLiteral("Install PGP:  Step 1"), s.ProgramDir);
    if (!typed)
        return;
    // The check and the messages use the stripped folder, while the Autoexec.BAT edit below is
    // given the answer as typed.
    const QString folder = StripSlash(*typed);
    // A missing pgp ends the wizard before any file is edited, and the box says how to start it
    // again.
    if (!programIn(folder, QStringLiteral("pgp"))) {
        MsgBox(QStringLiteral("The file ") + folder + QStringLiteral("/pgp was not found.") + Paragraph + Restart,
               vbCritical, QStringLiteral("Install PGP: Failure"));
        return;
    }
    QString zonePrompt = QStringLiteral("Please enter the time code for your region.  Examples are shown below. If "
                                        "you don't know your timecode, enter a single question mark (?).") +
                         Paragraph;
    // Each example goes on its own line after the paragraph break.
    for (const char *example : {"For Los Angeles:  PST8PDT", "For Denver:  MST7MDT", "For Arizona:  MST7",
                                "For Chicago:  CST6CDT", "For New York:  EST5EDT", "For London:  GMT0BST",
                                "For Amsterdam:  MET-1DST", "For Moscow:  MSK-3MSD", "For Aukland:  NZT-12DST"})
        zonePrompt += QLatin1String(example) + u'\r';
    const std::optional<QString> zone = ask(zonePrompt, QStringLiteral("Install PGP: Step 2"), QStringLiteral("PST8PDT"));
    if (!zone)
        return;
    if (MsgBox(AutoexecPrompt, vbOKCancel, QStringLiteral("Install PGP: Step 3")) != vbOK)
        return;
    int result = 0;
    // The zone is upper-cased, so "est5edt" is written as "EST5EDT" and "?" stays "?".
    // UpdateAutoexec has already shown any error, so a failure just ends the wizard.
    UpdateAutoexec(autoexecFile(), *typed, zone->toUpper(), AutoexecPgp, result);
    if (result != 0)
        return;
    // Autoexec.BAT is edited before this step, so Cancel here leaves it edited while config.txt
    // and the settings stay unchanged.
    if (MsgBox(QStringLiteral("PGP's Config.TXT configuration file will now be modified if necessary."), vbOKCancel,
               QStringLiteral("Install PGP: Step 4")) != vbOK)
        return;
    const QString config = findNoCase(folder, QStringLiteral("config.txt"));
    // config.txt must be a regular file in the PGP folder; when it is not, the wizard stops with
    // Autoexec.BAT already edited.
    if (!QFileInfo(config).isFile()) {
        MsgBox(QStringLiteral("The file ") + folder + QStringLiteral("/config.txt was not found.") + Paragraph +
                   Restart,
               vbCritical, QStringLiteral("Install PGP: Failure"));
        return;
    }
    // A failed rewrite is reported with installError, and the settings are left unchanged.
    if (const Result rewritten = rewritePgpConfig(config); !rewritten)
        return installError(rewritten.errorString);
    // The settings change only after both files have been edited; UserDataChanged flags the change
    // in the shared state.
    s.Settings[SetPGPCommand] = QStringLiteral("pgp");
    s.UserDataChanged = true;
    MsgBox(QStringLiteral("PGP installation is complete.  Please close Morvel and restart your computer for the "
                          "changes to take effect.") +
               Paragraph +
               QStringLiteral("Tip: Before using remailers, you will need to add the keys to your keyring.  To do "
                              "so, after restarting your computer, open Morvel's Window|Stats Book and select "
                              "Tools|Update CPunk Keys"),
           vbInformation, QStringLiteral("Install PGP: Complete"));
}

void RunMixmasterWizard()
{
    SharedState &s = shared();
    // The default folder is Mix under the program folder.
    const std::optional<QString> typed =
        ask(QStringLiteral("Download Mixmaster 2.0.3 or 2.0.4.  (See Corvix Software page for locations.)  Unzip the "
                           "file into a folder.  C:\\MIX is recommended.") +
                Paragraph +
                QStringLiteral("Enter your Mixmaster folder below: (You must unzip the files before proceeding.)"),
            QStringLiteral("Install Mixmaster:  Step 1"), s.ProgramDir + QStringLiteral("/Mix"));
    if (!typed)
        return;
    const QString folder = StripSlash(*typed);
    // The same check as for pgp: the match must be an executable regular file, found in any letter
    // case.
    if (!programIn(folder, QStringLiteral("mixmaster"))) {
        MsgBox(QStringLiteral("The file ") + folder + QStringLiteral("/mixmaster was not found."), vbCritical,
               QStringLiteral("Install Mixmaster: Failure"));
        return;
    }
    const int setMixPath = MsgBox(
        QStringLiteral("Do you wish MIXPATH to be set in Autoexec.BAT?") + Paragraph +
            QStringLiteral("Tip: MIXPATH allows Mixmaster to find its files.") + Paragraph +
            QStringLiteral("Tip: Version 2.0.4, when used with Morvel, does not require MIXPATH.") + Paragraph +
            QStringLiteral("Tip: If you are installing Mixmaster 2.0.3 to a folder other than C:\\Mix, you must set "
                           "MIXPATH.") +
            Paragraph + QStringLiteral("Set MIXPATH?"),
        vbYesNoCancel, QStringLiteral("Install Mixmaster: Step 2a"));
    // Any answer other than Yes or No, that is Cancel, ends the wizard before anything changes.
    if (setMixPath != vbYes && setMixPath != vbNo)
        return;
    // No passes an empty folder; updateAutoexecLines then empties any MIXPATH lines and adds none.
    const QString mixPath = setMixPath == vbYes ? *typed : QString();
    if (MsgBox(AutoexecPrompt, vbOKCancel, QStringLiteral("Install Mixmaster: Step 2b")) != vbOK)
        return;
    int result = 0;
    // The time zone is not used in Mixmaster mode, so it is given as empty.
    UpdateAutoexec(autoexecFile(), mixPath, QString(), AutoexecMixmaster, result);
    if (result != 0)
        return;
    // The books and the statistics window need the folder even when
    // Mixmaster finds its files without MIXPATH.
    s.Settings[SetMixmasterPath] = folder;
    s.UserDataChanged = true;
    MsgBox(QStringLiteral("Mixmaster installation is complete.") + Paragraph +
               QStringLiteral("Before using Mixmaster, you will need to close Morvel and restart your computer for "
                              "the changes to take effect.") +
               Paragraph +
               QStringLiteral("Tip: Before using remailers, you will need to update your Mixmaster keys and stats.  "
                              "To do so, select Window|Stats Book and select Tools|Update Mix List and Keys.  When "
                              "that has completed, press Update to update the stats."),
           vbInformation, QStringLiteral("Install Mixmaster: Complete"));
}

} // namespace morvel
