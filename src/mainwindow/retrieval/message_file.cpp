// Writing a retrieved message into its own Inbox file.
#include "message_file.h"

#include "file_lookup.h"
#include "text_helpers.h"

#include <unistd.h>

namespace morvel {

InboxMessageFile::~InboxMessageFile()
{
    if (file_.isOpen())
        file_.close();
}

Result InboxMessageFile::create(const QString &folder)
{
    QString name;
    do {
        name = RandomTag() + QStringLiteral(".ML0");
    } while (existsNoCase(folder, name));
    path_ = folder + u'/' + name;
    file_.setFileName(path_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Result::failure(QStringLiteral("Cannot create the message file ") + path_ + QStringLiteral(": ") +
                               file_.errorString());
    quoter_.reset();
    return Result::ok();
}

Result InboxMessageFile::put(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return Result::ok();
    if (file_.write(bytes) != bytes.size())
        return Result::failure(QStringLiteral("Cannot write the message file ") + path_ + QStringLiteral(": ") +
                               file_.errorString());
    return Result::ok();
}

Result InboxMessageFile::writeEnvelope(const QString &address, const QDateTime &when)
{
    return put(envelopeLine(address, when));
}

QByteArray InboxMessageFile::escape(const QByteArray &piece)
{
    return quoter_.quote(piece);
}

QByteArray InboxMessageFile::flushHeld()
{
    return quoter_.finish();
}

Result InboxMessageFile::writePiece(const QByteArray &piece)
{
    return put(escape(piece));
}

Result InboxMessageFile::finish(bool sync)
{
    if (!file_.isOpen())
        return Result::failure(QStringLiteral("The message file ") + path_ + QStringLiteral(" is not open."));
    Result r = put(flushHeld());
    if (r && !file_.flush())
        r = Result::failure(QStringLiteral("Cannot write the message file ") + path_ + QStringLiteral(": ") +
                            file_.errorString());
    if (r && sync && ::fsync(file_.handle()) != 0)
        r = Result::failure(QStringLiteral("Cannot flush the message file ") + path_ + QStringLiteral(" to disk."));
    file_.close();
    if (r && file_.error() != QFileDevice::NoError)
        r = Result::failure(QStringLiteral("Cannot close the message file ") + path_ + QStringLiteral(": ") +
                            file_.errorString());
    return r;
}

void InboxMessageFile::discard()
{
    if (file_.isOpen())
        file_.close();
    if (!path_.isEmpty())
        QFile::remove(path_);
    quoter_.reset();
}

} // namespace morvel
