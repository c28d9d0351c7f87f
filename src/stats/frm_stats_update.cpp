// The Stats Book window's statistics update: every source fetched and shown
// on its page, the first Cypherpunk source (with the first Mixmaster
// source's table) made into the remailer list, the Info page rebuilt, and
// the book windows told; the section buttons.
#include "frm_stats.h"

#include "clock.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "remailer_list.h"
#include "shared_state.h"
#include "stats_info_page.h"
#include "stats_parse.h"
#include "stats_sections.h"
#include "stats_text.h"
#include "text_codec.h"
#include "text_file.h"
#include "vb_number.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace morvel {

namespace {
// The most a local statistics file or key file gives.
constexpr qsizetype LocalSourceLimit = 31035;
// The Cypherpunk sources are Settings 7 to 9 and the Mixmaster sources 10 to 12; cmdUpdate_Click
// walks them as 7 + 3 * pass up to 10 + 3 * pass.
constexpr int FirstCypherpunkSource = 7;
constexpr int FirstMixmasterSource = 10;

QString cutNote(qsizetype at)
{
    // The English locale groups the digits, so 31035 reads "31,035".
    return QStringLiteral("<<<Text cut at ") + QLocale(QLocale::English).toString(at) + QStringLiteral(" bytes.>>>\r\n");
}
} // namespace

// The state of one update across all its sources. The list written from the first Cypherpunk
// source is kept so the first Mixmaster source can add its rows and write it again. gotRow records
// whether any source gave table rows, and error holds the text of the failure that stopped the
// run.
struct frmStats::UpdateRun {
    bool listWritten = false;
    bool gotRow = false;
    std::optional<RemailerList> list;
    QString capabilityLines; // gathered for the Info page
    QString error;
};

frmStats::FetchedSource frmStats::fetchSource(const QString &source, qsizetype fileLimit)
{
    FetchedSource got;
    const QString lower = source.toLower();
    if (lower.startsWith(u"http://") || lower.startsWith(u"https://")) {
        got.status = fetch.FetchHTTP(source);
        got.bytes = fetch.ReceiveBuffer;
        // For web and finger sources, cutAt is that layer's fixed limit when the reply was cut,
        // not the received length.
        if (fetch.ReplyCut)
            got.cutAt = HttpKeepBelow;
    } else if (lower.startsWith(u"finger:") || !source.startsWith(u'/')) {
        fetch.FetchFinger(source);
        got.bytes = fetch.ReceiveBuffer;
        if (fetch.ReplyCut)
            got.cutAt = FingerReplyLimit;
    } else {
        QFile file(source);
        // Only files can be missing; a file that cannot be opened counts as missing too.
        if (!QFileInfo(source).isFile() || !file.open(QIODevice::ReadOnly)) {
            got.missingFile = true;
            return got;
        }
        got.bytes = file.read(fileLimit);
        // Only the first fileLimit bytes are kept; a larger file reports the cut at fileLimit.
        if (file.size() > fileLimit)
            got.cutAt = fileLimit;
        return got;
    }
    // File reads return above and never touch the shared buffer; web and finger results are copied
    // out first, then the buffer is cleared.
    fetch.ReceiveBuffer.clear();
    return got;
}

bool frmStats::updateSource(UpdateRun &run, int pass, int index, QString &page)
{
    SharedState &s = shared();
    const QString source = s.Settings[index];
    // The page grows source by source and is shown after each step, so progress stays visible
    // during the fetch.
    page += source + QStringLiteral("\r\n");
    txtStats[pass]->setText(page);
    barStat->showMessage(QStringLiteral("Accessing ") + source + QStringLiteral(" (Click Here to Abort)"));
    barStat->repaint();

    const FetchedSource got = fetchSource(source, LocalSourceLimit);
    if (got.missingFile)
        page += QStringLiteral("<<<File not found.>>>\r\n\r\n");
    if (!got.missingFile && source.startsWith(u'/') && isSavedStatsPage(got.bytes)) {
        barStat->showMessage(QStringLiteral("Parsing ") + source);
        barStat->repaint();
    }
    if (got.cutAt > 0)
        page += cutNote(got.cutAt);
    const StatsPass kind = pass == 0 ? StatsPass::Cypherpunk : StatsPass::Mixmaster;
    const bool first = index == FirstCypherpunkSource;
    // Status 2 is passed as the aborted case. first is true only for Settings[7], and the news
    // page's text goes to the parser.
    const ParsedStats parsed =
        parseStatsText(decodeText(got.bytes), kind, got.status == 2, first, txtStats[4]->Text());
    switch (parsed.outcome) {
    // Too many rows stops the whole update. No statistics or an unknown format only appends the
    // parser's message and moves on to the next source.
    case ParsedStats::Outcome::TooManyRows:
        run.error = QStringLiteral("Subscript out of range");
        return false;
    case ParsedStats::Outcome::NoStatistics:
    case ParsedStats::Outcome::FormatUnknown:
        page += parsed.message;
        return true;
    case ParsedStats::Outcome::Table:
        break;
    }
    if (!parsed.rows.isEmpty())
        run.gotRow = true;
    for (const QString &line : parsed.capabilityLines)
        run.capabilityLines += line + QStringLiteral("\r\n");
    if (first)
        txtStats[2]->setText(run.capabilityLines);

    if (first) {
        // Rows that do not fit the list give only a message, and the update goes on.
        if (!rowsFitTheList(parsed.rows)) {
            MsgBox(QStringLiteral("Unable to update remailer list with this source."), vbCritical,
                   QStringLiteral("Format Error"));
        } else if (hasCypherpunkRemailer(parsed.rows)) {
            // A table without any Cypherpunk remailer (an outage page) leaves the list in force.
            run.list = RemailerList{now().date(), parsed.rows, txtStats[3]->Text(), std::nullopt};
            // The list is written with no Mixmaster rows yet; the first Mixmaster source writes it
            // again.
            if (Result written = writeRemailerList(s.ProgramDir, *run.list, true); !written) {
                run.error = written.errorString;
                return false;
            }
            run.listWritten = true;
            // The raw source is copied to remailer.htm only when that file already exists in the
            // program folder, with its name matched in any case.
            if (existsNoCase(s.ProgramDir, QStringLiteral("remailer.htm"))) {
                const QString htm = findNoCase(s.ProgramDir, QStringLiteral("remailer.htm"));
                if (Result saved = saveAtomically(htm, FixLineEnds(got.bytes) + "\r\n"); !saved) {
                    run.error = saved.errorString;
                    return false;
                }
            }
        }
    } else if (index == FirstMixmasterSource && run.listWritten) {
        QList<RemailerRow> rows;
        for (const RemailerRow &row : parsed.rows)
            if (isValidRemailerName(row.name))
                rows.append(row);
        run.list->mixmaster = rows;
        if (Result written = writeRemailerList(s.ProgramDir, *run.list, false); !written) {
            run.error = written.errorString;
            return false;
        }
        const QString mixFolder = s.Settings[SetMixmasterPath];
        // With no Mixmaster folder set, the list is still rewritten but no Mixmaste.htm is saved.
        if (!mixFolder.isEmpty()) {
            const QString htm = findNoCase(mixFolder, QStringLiteral("Mixmaste.htm"));
            if (Result saved = saveAtomically(htm, FixLineEnds(got.bytes) + "\r\n"); !saved) {
                run.error = saved.errorString;
                return false;
            }
        }
    }
    // The table is flagged as the list's source only for the first Cypherpunk source, and only
    // once the list was written.
    page += statsPageTable(parsed, kind, first && run.listWritten);
    return true;
}

void frmStats::cmdUpdate_Click()
{
    SharedState &s = shared();
    if (s.RetrievalRunning) {
        // An automatic update fails silently while mail is being retrieved.
        if (Tag != u"Auto")
            MsgBox(QStringLiteral("Cannot update stats while retrieving mail."), vbCritical,
                   QStringLiteral("Unable to Update"));
        return;
    }
    Command command(*this);
    ++updatesStarted;
    const bool automatic = Tag == u"Auto";
    // On the Corvix tab, the news page is refreshed first as a nested command.
    if (Tab() == 4)
        cmdCorvix_Click();
    EnableStatsControls(false);
    txtStats[2]->setText(QString());
    setWindowTitle(QStringLiteral("Stats Book - Downloading..."));

    UpdateRun run;
    bool ok = true;
    // The first source that returns false ends both loops; sources already shown stay on their
    // pages.
    for (int pass = 0; pass < 2 && ok; ++pass) {
        QString page = statsUpdatedLine(now()) + QStringLiteral("\r\n\r\n");
        txtStats[pass]->setText(page);
        for (int index = 7 + 3 * pass; index < 10 + 3 * pass && ok; ++index) {
            // A blank setting is skipped without a line on the page.
            if (s.Settings[index].trimmed().isEmpty())
                continue;
            ok = updateSource(run, pass, index, page);
            txtStats[pass]->setText(page);
        }
        txtStats[pass]->repaint();
    }
    if (!ok) {
        MsgBox(QStringLiteral("An error occurred while updating.\r\n") + run.error, vbCritical,
               QStringLiteral("Update Error"));
        barStat->showMessage(QStringLiteral("Error: ") + run.error);
        EnableStatsControls(true);
        setWindowTitle(QStringLiteral("Stats Book"));
        return;
    }

    // The Info page is rebuilt from the active remailer list on disk and the capability lines
    // gathered in this run.
    txtStats[2]->setText(statsInfoPage(now(), activeRemailerList(s.ProgramDir), run.capabilityLines));
    if (run.listWritten)
        BroadcastRemailersChanged();
    EnableStatsControls(true);
    barStat->showMessage(run.listWritten ? QStringLiteral("Remailer list updated.")
                                         : QStringLiteral("Unable to update remailer list."));
    setWindowTitle(QStringLiteral("Stats Book"));
    // StatsDate moves only when some source gave rows, and the user data is marked changed only
    // when an interval is set. An automatic run with no rows records StatsFailedAt instead.
    if (run.gotRow) {
        // Only an update that got statistics counts as done; after a failed
        // automatic one the next waits an interval as well.
        s.StatsDate = now();
        if (vbVal(s.Settings[SetStatsInterval]) != 0)
            s.UserDataChanged = true;
    } else if (automatic) {
        s.StatsFailedAt = now();
    }
}

void frmStats::BroadcastRemailersChanged()
{
    const SharedState &s = shared();
    WindowLinks &links = windowLinks();
    // Each configured message book and the first nym book gets command 'S'.
    if (!s.BookPaths[0].isEmpty())
        links.sendCommand(WindowKind::MessageBook0, u'S');
    if (!s.BookPaths[1].isEmpty())
        links.sendCommand(WindowKind::MessageBook1, u'S');
    if (!s.NymBookPaths[0].isEmpty())
        links.sendCommand(WindowKind::NymBook0, u'S');
}

void frmStats::cmdScroll_Click(int index)
{
    StatsPageBox *box = txtStats[Tab()];
    // Button 1 goes to the top of the current page.
    if (index == 0) {
        box->moveCursor(QTextCursor::Start);
        box->setFocus();
        return;
    }
    const QString text = box->Text();
    // The cursor goes to the end first and then back to the section, so that scrolling back tends
    // to put the section near the top of the box. A position of 0 or less leaves the cursor at the
    // end.
    box->moveCursor(QTextCursor::End);
    box->ensureCursorVisible();
    const qsizetype at = sectionPosition(text, Tab(), index);
    if (at > 0) {
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(box->toDocumentPosition(at - 1));
        box->setTextCursor(cursor);
        box->ensureCursorVisible();
    }
    box->setFocus();
}

} // namespace morvel
