// Reading the decryptor's attachment report (see attachment_report.h).
#include "attachment_report.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace morvel {

// For example, "=====Decrypt: part 1 saved to file /tmp/a.txt " yields "/tmp/a.txt". A marked line
// without the phrase, or with nothing after it, adds nothing.
QStringList readAttachmentReport(const QString &decryptedText)
{
    static const QString Marker = QStringLiteral("=====Decrypt:");
    static const QString Saved = QStringLiteral("saved to file ");
    static const QRegularExpression LineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = decryptedText.split(LineEnd);
    QStringList paths;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (!line.startsWith(Marker))
            continue;
        const qsizetype at = line.indexOf(Saved);
        if (at < 0)
            continue;
        const QString path = line.mid(at + Saved.size()).trimmed();
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

QStringList offeredAttachments(const QStringList &reported, const QString &attachFolder)
{
    QStringList out;
    // An attachment folder that does not exist leaves canonicalFilePath empty, so no path is
    // offered.
    const QString folder = QFileInfo(attachFolder).canonicalFilePath();
    if (folder.isEmpty())
        return out;
    for (const QString &path : reported) {
        // The limit counts accepted paths only; rejected ones use none of it.
        if (out.size() >= MaxAttachments)
            break;
        const QFileInfo info(path);
        if (!info.isAbsolute() || info.fileName().isEmpty())
            continue;
        // The named place itself must be in the folder ("..", a linked
        // folder in between)...
        if (QFileInfo(info.absolutePath()).canonicalFilePath() != folder)
            continue;
        // ...and, when the file is there, so must what it resolves to.
        if (info.exists() || info.isSymLink()) {
            const QFileInfo target(info.canonicalFilePath());
            // A broken link has an empty canonical path and is skipped. The target's folder is
            // compared with the canonical folder, so a link out of it is dropped.
            if (target.filePath().isEmpty() || !target.isFile() || target.absolutePath() != folder)
                continue;
            out.append(target.filePath());
        } else {
            // A missing file is named from the canonical folder and its bare name.
            out.append(folder + u'/' + info.fileName());
        }
    }
    return out;
}

} // namespace morvel
