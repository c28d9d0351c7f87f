#include "new_message_name.h"

#include "text_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace morvel {

namespace {
std::atomic<int> listingCount{0};
}

int NewMessageNames::listings()
{
    return listingCount.load();
}

void NewMessageNames::list()
{
    listed_ = true;
    ++listingCount;
    const QDir dir(folder_);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names)
        taken_.insert(name.section(u'.', 0, 0).toUpper());
}

Result NewMessageNames::place(const std::function<int(const QString &path)> &make, const QString &extension,
                              QString *path)
{
    if (!listed_)
        list();
    int error = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString tag = tags_ ? tags_() : RandomTag();
        if (taken_.contains(tag.toUpper()))
            continue;
        taken_.insert(tag.toUpper());
        *path = folder_ + u'/' + tag + extension;
        error = make(*path);
        if (error == 0)
            return Result::ok();
        if (error != EEXIST)
            break; // not a clash: the folder cannot take the file
    }
    return Result::failure(QStringLiteral("Cannot create the message file ") + *path + QStringLiteral(": ")
                           + QString::fromLocal8Bit(std::strerror(error ? error : EEXIST)));
}

Result NewMessageNames::create(QFile &file, const QString &extension)
{
    QString path;
    const Result made = place(
        [&file](const QString &candidate) {
            file.setFileName(candidate);
            if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return 0;
            return QFileInfo::exists(candidate) ? EEXIST : EIO;
        },
        extension, &path);
    if (made)
        return made;
    return Result::failure(QStringLiteral("Cannot create the message file ") + path + QStringLiteral(": ")
                           + file.errorString());
}

} // namespace morvel
