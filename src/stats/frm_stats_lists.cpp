// The Stats Book window's Tools commands that keep remailer material up to
// date: the Cypherpunk remailer keys (added to the key ring by PGP in a DOS
// session) and the Mixmaster list and key ring (type2.lis, pubring.mix).
#include "frm_stats.h"

#include "dialogs.h"
#include "dos_session.h"
#include "frm_keys.h"
#include "mix_lists.h"
#include "shared_state.h"
#include "stats_text.h"
#include "text_file.h"
#include "text_helpers.h"

#include <QFile>

namespace morvel {

namespace {
// These limits, in bytes, go to fetchSource, which applies them to local files only.
constexpr qsizetype KeyFileLimit = 31035;
constexpr qsizetype Type2ListLimit = 31035;
constexpr qsizetype MixRingLimit = 100000;
// These are indexes into Settings holding the sources.
constexpr int SetMixListSource = 13;
constexpr int SetMixRingSource = 14;
constexpr int SetCPunkKeySource = 15;
} // namespace

// Callers use it as "return endListUpdate(...)" to leave with a status and the controls enabled
// again.
void frmStats::endListUpdate(const QString &status)
{
    barStat->showMessage(status);
    EnableStatsControls(true);
}

void frmStats::mnuUpdateCPunk_Click()
{
    SharedState &s = shared();
    const QString source = s.Settings[SetCPunkKeySource];
    if (source.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("You must configure Cypherpunk Keys URLs in Global Settings"), vbInformation,
               QStringLiteral("URL Not Specified"));
        return;
    }
    Command command(*this);
    // Reset before fetching; it is checked after the fetch together with the fetch status.
    fetch.ListUpdateAborted = false;
    EnableStatsControls(false);
    barStat->showMessage(QStringLiteral("Accessing ") + source + QStringLiteral(" (Click Here to Abort)"));
    barStat->repaint();
    const FetchedSource got = fetchSource(source, KeyFileLimit);
    if (got.status != 0 || fetch.ListUpdateAborted)
        return endListUpdate(QStringLiteral("Update aborted.  No keys updated."));
    if (got.bytes.isEmpty())
        return endListUpdate(QStringLiteral("Error: Unknown download failure - try again"));
    barStat->showMessage(QStringLiteral("Parsing..."));
    barStat->repaint();

    // The picked key's text up to its first space is the key id. An empty id means no "-u" option,
    // so the keys are added without a certification key.
    const QString keyId = LeftOf(PickKey(QStringLiteral("Select Key for Certification Signature (Optional)"), {}),
                                 QStringLiteral(" "));
    // The option ends with a space so it joins the work file argument.
    const QString option = keyId.isEmpty() ? QString() : QStringLiteral("-u ") + quoteDosArgument(keyId) + u' ';
    const QString title = QStringLiteral("Add PGP Keys");
    if (!waitForDOSLock(DOSSessionBusyText, title))
        return endListUpdate(barStat->currentMessage());

    const QString workFile = s.Settings[SetWorkPath] + QStringLiteral("/MRVKey.tmp");
    // Removes the work file, shows the error and re-enables the controls; the status line keeps
    // its last text.
    const auto failed = [&](const QString &why) {
        QFile::remove(workFile);
        MsgBox(QStringLiteral("An error occurred updating CPunk keys.\r\n") + why, vbCritical,
               QStringLiteral("Update CPunk Keys Error"));
        EnableStatsControls(true);
    };
    // The key text is written with fixed line ends and one trailing CRLF.
    if (Result written = writePrivateFile(workFile, FixLineEnds(got.bytes) + "\r\n"); !written)
        return failed(written.errorString);
    barStat->showMessage(QStringLiteral("Updating key ring..."));
    barStat->repaint();

    DOSSessionRequest request;
    request.pif = WindowedPif;
    request.mode = u'P';
    request.command = s.Settings[SetPGPCommand] + u' ' + option + quoteDosArgument(workFile);
    request.task = QStringLiteral("PGP: Adding Keys");
    request.busyTitle = title;
    const DOSSessionOutcome outcome = RunDOSSession(request);
    // Whatever the session did, its key file goes (the session has freed the lock).
    QFile::remove(workFile);
    // After StartFailed the work file is already gone, so the second remove in failed finds
    // nothing.
    if (outcome == DOSSessionOutcome::StartFailed)
        return failed(QStringLiteral("The DOS session could not be started."));
    if (outcome == DOSSessionOutcome::Cancelled)
        return endListUpdate(barStat->currentMessage());
    endListUpdate(QStringLiteral("Done."));
}

void frmStats::mnuUpdateMix_Click()
{
    SharedState &s = shared();
    // This reset happens before the settings check, so it takes effect even when the command does
    // not run.
    fetch.ListUpdateAborted = false;
    const QString source1 = s.Settings[SetMixListSource];
    const QString source2 = s.Settings[SetMixRingSource];
    const QString mixFolder = s.Settings[SetMixmasterPath];
    // The list source, the ring source and the Mixmaster folder are all required.
    if (source1.isEmpty() || source2.isEmpty() || mixFolder.isEmpty()) {
        MsgBox(QStringLiteral("You must configure Mix URLs and Mix Path in Global Settings"), vbInformation,
               QStringLiteral("Settings Not Specified"));
        return;
    }
    Command command(*this);
    const auto parseError = [this](const char *what) {
        MsgBox(QLatin1String(what) +
                   QStringLiteral(" download was not successfully converted from HTML format.\r\nMixmaster files "
                                  "not updated."),
               vbCritical, QStringLiteral("Parse Error"));
        EnableStatsControls(true);
    };
    EnableStatsControls(false);

    FetchedSource got[2];
    const QString sources[2] = {source1, source2};
    // Both sources are fetched before anything is parsed; a failure or abort on either ends the
    // update with no file written.
    for (int i = 0; i < 2; ++i) {
        barStat->showMessage(QStringLiteral("Accessing ") + sources[i] + QStringLiteral(" (Click Here to Abort)"));
        barStat->repaint();
        // The list source gets a limit of 31035 bytes and the ring source 100000, applied only to
        // local files.
        got[i] = fetchSource(sources[i], i == 0 ? Type2ListLimit : MixRingLimit);
        if (got[i].status != 0 || fetch.ListUpdateAborted)
            return endListUpdate(QStringLiteral("Update aborted.  No files updated."));
    }
    if (got[0].bytes.isEmpty() || got[1].bytes.isEmpty())
        return endListUpdate(QStringLiteral("Error: Unknown download failure - try again"));
    barStat->showMessage(QStringLiteral("Parsing..."));
    barStat->repaint();

    // The list is always taken from the HTML's preformatted text. The ring is extracted only when
    // its source ends in "htm" or "html" in any case, so ".../keys.HTML" is extracted while
    // ".../pubring.mix" is used as fetched.
    const std::optional<QByteArray> list = extractPreText(got[0].bytes);
    if (!list)
        return parseError("Type2.list");
    QByteArray ring = got[1].bytes;
    const QString lowerSource2 = source2.toLower();
    if (lowerSource2.endsWith(u"htm") || lowerSource2.endsWith(u"html")) {
        const std::optional<QByteArray> inner = extractPreText(ring);
        if (!inner)
            return parseError("Pubring.mix");
        ring = *inner;
    }
    // An error page, or a list or ring cut short, replaces nothing.
    if (got[0].cutAt > 0 || got[1].cutAt > 0 || !isValidType2List(*list) || !isValidMixKeyRing(ring))
        return endListUpdate(QStringLiteral("Error: Parse error"));

    barStat->showMessage(QStringLiteral("Updating Mixmaster files..."));
    // Both files are written only after both have passed validation; on success the book windows
    // are told.
    if (Result written = writeMixFiles(mixFolder, *list, ring); !written) {
        MsgBox(QStringLiteral("An error occurred updating Mixmaster files.\r\n") + written.errorString, vbCritical,
               QStringLiteral("Update Mixmaster Error"));
        EnableStatsControls(true);
        return;
    }
    barStat->showMessage(QStringLiteral("Mixmaster files updated."));
    BroadcastRemailersChanged();
    EnableStatsControls(true);
}

} // namespace morvel
