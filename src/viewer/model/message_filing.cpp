// Moving, copying and wiping the files of messages (see message_filing.h).
#include "message_filing.h"

#include "file_lookup.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace morvel {

namespace {

RenameCall &renameCall()
{
    // Starts empty, so doRename uses std::rename until setRenameCall installs another call. The
    // one call is shared by every move in the process.
    static RenameCall call;
    return call;
}

int doRename(const QByteArray &from, const QByteArray &to)
{
    if (renameCall())
        return renameCall()(from, to);
    return std::rename(from.constData(), to.constData());
}

const QString Part0 = QStringLiteral(".ML0");
const QString Part1 = QStringLiteral(".ML1");

} // namespace

void setRenameCall(RenameCall call)
{
    renameCall() = std::move(call);
}

bool sameFileSystem(const QString &a, const QString &b)
{
    // If stat fails on either path, for example on a missing folder, the result is false, as for
    // different file systems.
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev;
}

QString freshMessageBase(const QString &folder)
{
    for (;;) {
        const QString tag = RandomTag();
        // Tries fresh tags until neither a file "tag.*" nor a file named just tag exists, case
        // ignored; the number of tries has no limit.
        if (matchNoCase(folder, tag + QStringLiteral(".*")).isEmpty() && !existsNoCase(folder, tag))
            return folder + u'/' + tag;
    }
}

Result renameFile(const QString &from, const QString &to)
{
    if (doRename(QFile::encodeName(from), QFile::encodeName(to)) != 0)
        return Result::failure(QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(": ") + from);
    return Result::ok();
}

Result moveMessageParts(const QString &fromBase, const QString &toBase)
{
    // Existence is checked before any rename, so the rollback below knows whether .ML0 was moved.
    const bool has0 = QFileInfo::exists(fromBase + Part0);
    const bool has1 = QFileInfo::exists(fromBase + Part1);
    if (has0) {
        if (const Result r = renameFile(fromBase + Part0, toBase + Part0); !r)
            return r;
    }
    if (has1) {
        Result r = renameFile(fromBase + Part1, toBase + Part1);
        if (!r) {
            // Put the raw part back: the message stays whole where it was.
            if (has0 && !renameFile(toBase + Part0, fromBase + Part0))
                r.errorString += QStringLiteral("; the raw part stays at ") + toBase + Part0;
            return r;
        }
    }
    return Result::ok();
}

Result copyMessageParts(const QString &fromBase, const QString &toBase)
{
    // Nothing is undone here: when the .ML1 copy fails, the .ML0 copy already made stays at
    // toBase. QFile::copy also fails when the target already exists.
    for (const QString &part : {Part0, Part1}) {
        if (!QFileInfo::exists(fromBase + part))
            continue;
        QFile file(fromBase + part);
        if (!file.copy(toBase + part))
            return Result::failure(file.errorString() + QStringLiteral(": ") + fromBase + part);
    }
    return Result::ok();
}

} // namespace morvel
