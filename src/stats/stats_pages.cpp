// Reading and writing the statistics window's page files.
#include "stats_pages.h"

#include "file_lookup.h"
#include "text_codec.h"
#include "text_file.h"

#include <QFile>

namespace morvel {

QString statsPagePath(const QString &programDir, int page)
{
    // The name is "stats.zm" followed by the page number, e.g. "stats.zm3" for page 3.
    return findNoCase(programDir, QStringLiteral("stats.zm") + QString::number(page));
}

StatsPagesRead readStatsPages(const QString &programDir)
{
    StatsPagesRead read;
    for (int i = 0; i < StatsPageCount; ++i) {
        const QString path = statsPagePath(programDir, i);
        // A missing file leaves its page as nullopt, and reading goes on with the next page.
        if (!QFile::exists(path))
            continue;
        QFile file(path);
        // An open error stops the loop. This page and every later page stay nullopt, and
        // failedPage with the error string tell which file failed.
        if (!file.open(QIODevice::ReadOnly)) {
            read.failedPage = i;
            read.error = file.errorString();
            return read;
        }
        const QByteArray bytes = file.readAll();
        // A read error after a successful open is handled the same way as an open error.
        if (file.error() != QFileDevice::NoError) {
            read.failedPage = i;
            read.error = file.errorString();
            return read;
        }
        // The bytes are turned into text by decodeText before they are stored.
        read.pages[i] = decodeText(bytes);
    }
    return read;
}

StatsPagesWrite writeStatsPages(const QString &programDir, const StatsPages &pages)
{
    for (int i = 0; i < StatsPageCount; ++i) {
        // Writing stops at the first page whose save fails and returns its index and error; the
        // earlier pages are already written by then.
        const Result r = saveAtomically(statsPagePath(programDir, i), encodeText(pages[i]));
        if (!r)
            return {i, r.errorString};
    }
    // The default result has failedPage -1, which converts to true.
    return {};
}

} // namespace morvel
