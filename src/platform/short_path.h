// Short path names. On this platform every path is its own short name; a
// path that does not exist has none, as the system reports.
#pragma once

#include <QString>

namespace morvel {

QString shortPathName(const QString &longPath);

} // namespace morvel
