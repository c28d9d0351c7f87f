// The remailer list file.
#include "remailer_list.h"

#include "date_forms.h"
#include "file_lookup.h"
#include "rotating_save.h"
#include "text_codec.h"
#include "text_file.h"

#include <QFile>
#include <algorithm>

namespace morvel {

namespace {
// Names shorter than 10 characters are padded to 10 ("mix" gains 7 blanks); longer ones are kept
// whole.
QString padName(const QString &name)
{
    return name.size() >= 10 ? name : name + QString(10 - name.size(), u' ');
}
} // namespace

bool rowsFitTheList(const QList<RemailerRow> &rows)
{
    // An empty list passes.
    return std::all_of(rows.begin(), rows.end(), [](const RemailerRow &row) {
        return isValidRemailerName(row.name) && isValidRemailerAddress(row.address);
    });
}

bool hasCypherpunkRemailer(const QList<RemailerRow> &rows)
{
    // An empty list has none.
    return std::any_of(rows.begin(), rows.end(), [](const RemailerRow &row) { return row.caps.contains(u"cpunk"); });
}

QByteArray remailerListBytes(const RemailerList &list)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("---Updated ") + mediumDate(list.updated) + crlf;
    for (const RemailerRow &row : list.cypherpunk) {
        // Only rows whose capabilities hold "cpunk" are written, even within the Cypherpunk
        // source.
        if (!row.caps.contains(u"cpunk"))
            continue;
        // The blanks after ") " bring the columns to the same place: a five-letter name gets 5, a
        // name of 10 or more gets none.
        text += row.address + QStringLiteral(" (") + row.name + QStringLiteral(") ") +
                QString(std::max<qsizetype>(0, 10 - row.name.size()), u' ') + row.history + u' ' + row.latency + u' ' +
                row.uptime + u' ' + row.options + crlf;
    }
    text += crlf + list.addPage + crlf;
    // An unparsed Mixmaster source leaves out the whole section, header included.
    if (list.mixmaster) {
        text += QStringLiteral("---Mixmaster") + crlf;
        for (const RemailerRow &row : *list.mixmaster)
            text += padName(row.name) + u' ' + row.history + u' ' + row.latency + u' ' + row.uptime + crlf;
        text += crlf;
    }
    return text.toUtf8();
}

Result writeRemailerList(const QString &programDir, const RemailerList &list, bool rotate)
{
    const QString path = findNoCase(programDir, RemailerListName);
    // With rotate off, the backup is empty, so saveRotating keeps no copy.
    return saveRotating({{path, rotate ? findNoCase(programDir, RemailerBackupName) : QString(),
                          remailerListBytes(list)}});
}

QString activeRemailerList(const QString &programDir)
{
    QFile file(findNoCase(programDir, RemailerListName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString out;
    const QString text = decodeText(file.readAll());
    // The "---Updated" line and the Add page lines are included as well, since only "---Mixmaster"
    // stops the scan.
    for (QString line : splitLines(text)) {
        if (line == u"---Mixmaster")
            break;
        // "a@b (x)   ####" becomes "a@b (x)"; a line without three blanks stays whole.
        const qsizetype blanks = line.indexOf(QStringLiteral("   "));
        if (blanks >= 0)
            line.truncate(blanks);
        out += line + QStringLiteral("\r\n");
    }
    return out;
}

} // namespace morvel
