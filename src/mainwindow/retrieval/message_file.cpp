// Writing a retrieved message into its own Inbox file.
#include "message_file.h"

#include "new_message_name.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// Renames from to to unless to exists: 0, or the errno value (EEXIST when
// to is taken).
int renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system without that rename: a hard link never replaces either.
    // The message is in place once linked; a first name that stays is an
    // unfinished file to the next pass.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Nor hard links: look, then rename.
    if (QFileInfo::exists(to))
        return EEXIST;
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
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
    const Result created = names.create(file_, UnfinishedMessageEnding);
    path_ = file_.fileName();
    if (!created)
        return created;
    finalPath_ = path_.chopped(UnfinishedMessageEnding.size()) + QStringLiteral(".ML0");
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

Result InboxMessageFile::finish(bool durable)
{
    if (!file_.isOpen())
        return Result::failure(QStringLiteral("The message file ") + path_ + QStringLiteral(" is not open."));
    Result r = put(flushHeld());
    if (r && !file_.flush())
        r = Result::failure(QStringLiteral("Cannot write the message file ") + path_ + QStringLiteral(": ") +
                            file_.errorString());
    // Whole on disk before it is named as a message: a crash after the
    // rename must not leave a short ".ML0".
    if (r && ::fsync(file_.handle()) != 0)
        r = Result::failure(QStringLiteral("Cannot flush the message file ") + path_ + QStringLiteral(" to disk."));
    file_.close();
    if (r && file_.error() != QFileDevice::NoError)
        r = Result::failure(QStringLiteral("Cannot close the message file ") + path_ + QStringLiteral(": ") +
                            file_.errorString());
    if (!r)
        return r;
    if (const int error = renameNoReplace(path_, finalPath_); error != 0)
        return Result::failure(QStringLiteral("Cannot name the message file ") + finalPath_ + QStringLiteral(": ") +
                               QString::fromLocal8Bit(std::strerror(error)));
    path_ = finalPath_;
    // The file's name lives in the folder: it must be on disk too before the
    // server deletes its only other copy.
    if (durable && !syncFolder(folder_))
        return Result::failure(QStringLiteral("Cannot flush the folder ") + folder_ + QStringLiteral(" to disk."));
    return Result::ok();
}

void InboxMessageFile::discard()
{
    if (file_.isOpen())
        file_.close();
    if (!path_.isEmpty())
        QFile::remove(path_);
    quoter_.reset();
}

int removeUnfinishedMessageFiles(const QString &folder)
{
    static const QRegularExpression unfinished(
        QStringLiteral("^[A-Z0-9]{8}") + QRegularExpression::escape(UnfinishedMessageEnding) + u'$',
        QRegularExpression::CaseInsensitiveOption);
    const QDir dir(folder);
    int removed = 0;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Unsorted))
        if (unfinished.match(name).hasMatch() && QFile::remove(dir.filePath(name)))
            ++removed;
    return removed;
}

} // namespace morvel
