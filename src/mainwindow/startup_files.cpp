/*
 * Startup helpers for the main window: the window caption, the choice of profile file from the
 * command line, and clean-up of the program folder. The clean-up restores the four launcher .pif
 * files from their .000 spares, deletes *.TAG and *.RUN files, and zero-fills and removes leftover
 * .mrvbook-* folders. takeInstanceLock returns a held lock on morvel.lck in the program folder, or
 * null when another live process holds it.
 */
#include "startup_files.h"

#include "file_lookup.h"
#include "folder_helpers.h"
#include "text_file.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace morvel {

QString profileCaption(const QString &profilePath)
{
    return QStringLiteral("Morvel [") + profilePath + u']';
}

ProfileChoice chooseProfile(const QString &commandLine, const QString &programDir)
{
    // Without a usable argument, the profile is User.MRV in the program folder and notFound stays
    // false.
    ProfileChoice choice{programDir + QStringLiteral("/User.MRV"), false};
    const QString c = StripSlash(commandLine.trimmed());
    // An argument containing a space is never taken as a path, so "a b" falls back to the default.
    if (c.isEmpty() || c.contains(u' '))
        return choice;

    QString path;
    // A folder yields its User.MRV, but a twin file found below still replaces it.
    if (QFileInfo(c).isDir() && !SafeDir(c, vbDirectory).isEmpty())
        path = c + QStringLiteral("/User.MRV");
    if (path.isEmpty() && QFileInfo(c).isFile()) {
        choice.path = c;
        return choice;
    }
    // A twin with the profile extensions wins over a folder of the same name.
    // The extension is what follows the last dot.
    const QString base = fileBaseName(c);
    if (QFileInfo(base + QStringLiteral(".MRV")).isFile())
        path = base + QStringLiteral(".MRV");
    else if (QFileInfo(base + QStringLiteral(".PGP")).isFile())
        path = base + QStringLiteral(".PGP");

    // notFound is set only when nothing matched, and the default path then stays in choice.
    if (path.isEmpty())
        choice.notFound = true;
    else
        choice.path = path;
    return choice;
}

// An existing MRVMin.pif ends the work at once; otherwise each of the four launchers that lacks
// its .pif gets its .000 spare renamed, found in any letter case but given the name's own case.
void restoreLauncherFiles(const QString &programDir)
{
    if (QFileInfo::exists(findNoCase(programDir, QStringLiteral("MRVMin.pif"))))
        return;
    for (const char *name : {"MRVMin", "MRVWin", "DecMin", "DecWin"}) {
        const QString pif = findNoCase(programDir, QString::fromLatin1(name) + QStringLiteral(".pif"));
        const QString spare = findNoCase(programDir, QString::fromLatin1(name) + QStringLiteral(".000"));
        if (!QFileInfo::exists(pif) && QFileInfo::exists(spare))
            QFile::rename(spare, programDir + u'/' + QString::fromLatin1(name) + QStringLiteral(".pif"));
    }
}

void deleteRunFiles(const QString &programDir)
{
    for (const char *pattern : {"*.TAG", "*.RUN"})
        for (const QString &file : matchNoCase(programDir, QString::fromLatin1(pattern)))
            QFile::remove(file);
}

void removeStrayHandOvers(const QString &programDir)
{
    const QDir dir(programDir);
    const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    // Symbolic links named .mrvbook-* are skipped, and inside a folder a linked entry is removed
    // without being written through.
    for (const QFileInfo &folder : dir.entryInfoList({QStringLiteral(".mrvbook-*")}, QDir::Dirs | QDir::Hidden))
        if (!folder.isSymLink()) {
            for (const QFileInfo &entry : QDir(folder.filePath()).entryInfoList(all)) {
                QFile file(entry.filePath());
                if (!entry.isSymLink() && entry.isFile() && file.open(QIODevice::ReadWrite)) {
                    // Overwrites the file with zeros over its full size before it is removed.
                    file.write(QByteArray(entry.size(), '\0'));
                    file.close();
                }
                QFile::remove(entry.filePath());
            }
            // rmdir succeeds only once the folder is empty.
            dir.rmdir(folder.fileName());
        }
}

std::unique_ptr<QLockFile> takeInstanceLock(const QString &programDir)
{
    auto lock = std::make_unique<QLockFile>(programDir + QStringLiteral("/morvel.lck"));
    // Held for as long as the program runs, so age never makes it stale;
    // a lock whose process is gone is taken over by tryLock itself.
    lock->setStaleLockTime(0);
    // tryLock(0) returns at once; null means another running process holds the lock.
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

} // namespace morvel
