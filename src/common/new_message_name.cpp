#include "new_message_name.h"

#include "text_helpers.h"

#include <QDir>
#include <QFileInfo>

namespace morvel {

void NewMessageNames::list()
{
    listed_ = true;
    const QDir dir(folder_);
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names)
        taken_.insert(name.section(u'.', 0, 0).toUpper());
}

Result NewMessageNames::create(QFile &file, const QString &extension)
{
    if (!listed_)
        list();
    QString path;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString tag = tags_ ? tags_() : RandomTag();
        if (taken_.contains(tag))
            continue;
        taken_.insert(tag);
        path = folder_ + u'/' + tag + extension;
        file.setFileName(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return Result::ok();
        if (!QFileInfo::exists(path))
            break; // not a clash: the folder cannot take the file
    }
    return Result::failure(QStringLiteral("Cannot create the message file ") + path + QStringLiteral(": ")
                           + file.errorString());
}

} // namespace morvel
