#include "short_path.h"

#include <QFileInfo>

namespace morvel {

QString shortPathName(const QString &longPath)
{
    if (longPath.isEmpty() || !QFileInfo::exists(longPath))
        return {};
    return longPath;
}

} // namespace morvel
