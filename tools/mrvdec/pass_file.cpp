// Reader of the PassFile.
#include "pass_file.h"

#include "vb_number.h"

namespace morvel::mrvdec {

namespace {

// Matches "---NAME=" at the start of the line in any case and stores everything after the "="
// untrimmed, so each caller decides whether blanks count; a line "---FixedSizeInfo=1" does not
// match the name "FixedSize" because the "=" is part of the prefix.
bool nameIs(const QString &line, const char *name, QString *value)
{
    const QString prefix = QStringLiteral("---") + QLatin1String(name) + u'=';
    if (!line.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    *value = line.mid(prefix.size());
    return true;
}

// The whole line, with blanks at both ends ignored, must equal the text in any case; a marker
// followed by anything else on its line does not count.
bool isLine(const QString &line, const char *text)
{
    return line.trimmed().compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// Any value that vbValInt reads as nonzero switches the setting on, and zero switches it off.
bool flag(const QString &value)
{
    return vbValInt(value) != 0;
}

} // namespace

PassFile parsePassFile(const QStringList &lines, QString *error)
{
    PassFile p;
    error->clear();
    // Becomes true only at the versn line; until then a "#" line is a comment, not the start of a
    // nym.
    bool settingsSeen = false;
    // Points at the last element of p.nyms and is taken again right after each append, since an
    // append may move the list's elements; null until the first nym header.
    NymKeys *nym = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        QString v;
        if (line.startsWith(u'#')) {
            // The two comment lines at the top come before any setting; after
            // them a "# " line opens the next nym's keys.
            if (settingsSeen) {
                p.nyms.append(NymKeys{});
                nym = &p.nyms.last();
                // The nym's account is the rest of the header line, trimmed: "# nym1" gives
                // "nym1".
                nym->account = line.mid(1).trimmed();
            }
            continue;
        }
        if (isLine(line, "---InputList")) {
            // value() gives an empty string when the count line is past the end of the file.
            const long long count = vbValInt(lines.value(i + 1));
            // The count is the file's word: compare it with the lines left
            // without adding to it, so no count can overflow the test.
            if (count < 0 || count > lines.size() - i - 2) {
                *error = QStringLiteral("The input list of the PassFile is incomplete.");
                return p;
            }
            for (long long k = 0; k < count; ++k)
                p.inputList.append(lines.at(i + 2 + k).trimmed());
            // Together with the loop's ++i this moves past the count line and every entry.
            i += 1 + count;
            continue;
        }
        if (isLine(line, "---block") || isLine(line, "---prior")) {
            const bool prior = isLine(line, "---prior");
            QStringList set;
            qsizetype j = i + 1;
            for (; j < lines.size(); ++j) {
                if (isLine(lines.at(j), "---endblock")) {
                    // Each passphrase set ends in its own "---endblock"; the
                    // entry goes on while another set or end line follows.
                    qsizetype next = j + 1;
                    // Blank lines between sets are skipped when looking ahead for a following set.
                    while (next < lines.size() && lines.at(next).trimmed().isEmpty())
                        ++next;
                    if (next < lines.size() && (lines.at(next).startsWith(QStringLiteral("---block"), Qt::CaseInsensitive)
                                                || isLine(lines.at(next), "---endblock")))
                        continue;
                    // Leaves j on the last "---endblock"; without any end line j reaches
                    // lines.size() and the set runs to the end of the file.
                    break;
                }
                // Every non-empty line that is not an end line goes into the set untrimmed.
                if (!lines.at(j).isEmpty())
                    set.append(lines.at(j));
            }
            // Sets that come before the first nym header are read but kept nowhere.
            if (nym)
                (prior ? nym->priorPasses : nym->blockPasses) += set;
            i = j;
            continue;
        }
        if (nameIs(line, "versn", &v)) {
            p.version = v.trimmed();
            settingsSeen = true;
        } else if (nym && nameIs(line, "KeyID", &v)) {
            nym->keyId = v.trimmed();
        } else if (nym && nameIs(line, "KeyPass", &v)) {
            // Not trimmed, so blanks at either end of a passphrase are kept.
            nym->keyPass = v;
        } else if (nameIs(line, "WorkPath", &v)) {
            p.workPath = v.trimmed();
        } else if (nameIs(line, "AttachPath", &v)) {
            p.attachPath = v.trimmed();
        } else if (nameIs(line, "DelWith", &v)) {
            p.delWith = v.trimmed();
        } else if (nameIs(line, "WipeWith", &v)) {
            p.wipeWith = v.trimmed();
        } else if (nameIs(line, "PGP", &v)) {
            p.pgp = v.trimmed();
        } else if (nameIs(line, "DSS/DH", &v)) {
            p.dssDh = flag(v);
        } else if (nameIs(line, "WipeINI", &v)) {
            p.wipeIni = flag(v);
        } else if (nameIs(line, "KeepMail", &v)) {
            p.keepMail = flag(v);
        } else if (nameIs(line, "Overwrite", &v)) {
            p.overwrite = flag(v);
        } else if (nameIs(line, "UnixOut", &v)) {
            p.unixOut = flag(v);
        } else if (nameIs(line, "InputFile", &v)) {
            p.inputFile = v.trimmed();
        } else if (nameIs(line, "OutputFile", &v)) {
            p.outputFile = v.trimmed();
        } else if (nameIs(line, "MinRun", &v)) {
            p.minRun = flag(v);
        } else if (nameIs(line, "SmartScan", &v)) {
            p.smartScan = flag(v);
        } else if (nameIs(line, "PromptConv", &v)) {
            p.promptConv = flag(v);
        } else if (nameIs(line, "PromptKey", &v)) {
            p.promptKey = flag(v);
        } else if (nameIs(line, "SaveBinary", &v)) {
            p.saveBinary = flag(v);
        } else if (nameIs(line, "MIME", &v)) {
            p.mime = flag(v);
        } else if (nameIs(line, "UUE", &v)) {
            p.uue = flag(v);
        } else if (nameIs(line, "FixedSizeInfo", &v)) {
            p.fixedSizeInfo = flag(v);
        } else if (nameIs(line, "FixedSizePath", &v)) {
            p.fixedSizePath = v.trimmed();
        } else if (nameIs(line, "FixedSize", &v)) {
            p.fixedSize = flag(v);
        } else if (nameIs(line, "OutputPath", &v)) {
            p.outputPath = v.trimmed();
        } else if (nameIs(line, "Diag", &v)) {
            p.diag = flag(v);
        }
    }
    // A missing version line is the only error here; the settings read so far are still returned.
    if (!settingsSeen)
        *error = QStringLiteral("The PassFile has no version line.");
    return p;
}

} // namespace morvel::mrvdec
