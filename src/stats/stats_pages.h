// The page files of the statistics window: stats.zm0 to stats.zm5 in the
// program folder, one per page, each holding exactly the page's text as
// UTF-8 with nothing added. Older installs wrote them in Windows-1252;
// those still load.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace morvel {

inline constexpr int StatsPageCount = 6;
using StatsPages = std::array<QString, StatsPageCount>;

// The file of one page ("stats.zm" and the page digit), found without
// regard to letter case.
QString statsPagePath(const QString &programDir, int page);

// The pages read in order up to the first that cannot be read. A missing
// file leaves its page out (nullopt); so does every page from the failing
// one on, and failedPage with error then say why.
struct StatsPagesRead {
    std::array<std::optional<QString>, StatsPageCount> pages;
    int failedPage = -1;
    QString error;
};
StatsPagesRead readStatsPages(const QString &programDir);

// Writes the pages in order, each to a temporary file renamed over the old
// one; stops at the first that fails (its old file stays whole, later pages
// are not written).
struct StatsPagesWrite {
    int failedPage = -1;
    QString error;
    explicit operator bool() const { return failedPage < 0; }
};
StatsPagesWrite writeStatsPages(const QString &programDir, const StatsPages &pages);

} // namespace morvel
