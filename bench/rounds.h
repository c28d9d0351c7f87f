// Figures of a benchmark that times the same work over several rounds.
#pragma once

#include <QList>
#include <QString>
#include <algorithm>

namespace morvel::bench {

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// "median N ms (min A, max B, R rounds)", with the given decimals.
inline QString spread(const QList<double> &v, int decimals = 0)
{
    if (v.isEmpty())
        return QStringLiteral("no rounds");
    return QStringLiteral("median %1 ms (min %2, max %3, %4 rounds)")
        .arg(median(v), 0, 'f', decimals)
        .arg(*std::min_element(v.begin(), v.end()), 0, 'f', decimals)
        .arg(*std::max_element(v.begin(), v.end()), 0, 'f', decimals)
        .arg(v.size());
}

} // namespace morvel::bench
