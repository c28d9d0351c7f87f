// Writing a retrieved message into its own Inbox file.
#include "message_file.h"

#include "new_message_name.h"

#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

namespace morvel {

namespace {

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

InboxMessageFile::~InboxMessageFile()
{
    if (file_.isOpen())
        file_.close();
}

Result InboxMessageFile::create(NewMessageNames &names)
{
    // Tags are upper case, as every name the program creates; the base name
    // is new to the folder, so the message never pairs up with another
    // file there (a decrypted copy, a text file).
    folder_ = names.folder();
    const Result created = names.create(file_);
    path_ = file_.fileName();
    if (created)
        quoter_.reset();
    return created;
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
    // The file's name lives in the folder: it must be on disk too before the
    // server deletes its only other copy.
    if (r && sync && !syncFolder(folder_))
        r = Result::failure(QStringLiteral("Cannot flush the folder ") + folder_ + QStringLiteral(" to disk."));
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
