// Reading the program's start-up file (see autoexec_file.h).
#include "autoexec_file.h"

#include "file_lookup.h"

#include <optional>

namespace morvel {

QString autoexecPath(const QString &programDir)
{
    return findNoCase(programDir, AutoexecFileName);
}

QString autoexecCommand(const QString &line)
{
    // Everything from the first '>' on is a redirection and is dropped, so "SET TZ=EST5 > NUL"
    // gives "SET TZ=EST5".
    const qsizetype redirect = line.indexOf(u'>');
    return (redirect < 0 ? line : line.left(redirect)).trimmed();
}

bool autoexecStartsWith(const QString &command, const QStringList &words)
{
    // Each word is matched as a prefix regardless of case, so it must carry its own separator:
    // "set " matches "SET TZ=X" but not "SETUP".
    for (const QString &word : words)
        if (command.startsWith(word, Qt::CaseInsensitive))
            return true;
    return false;
}

namespace {

// The value of "SET NAME=value" when the line sets that name, else null.
std::optional<QString> setValue(const QString &command, const QString &name)
{
    if (!autoexecStartsWith(command, {QStringLiteral("set ")}))
        return std::nullopt;
    const qsizetype eq = command.indexOf(u'=');
    // The name is the text between the four characters of "set " and the first '='; "set PGPPATH =
    // /pgp" gives the name "PGPPATH" and the value "/pgp".
    if (eq < 0 || command.mid(4, eq - 4).trimmed().compare(name, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return command.mid(eq + 1).trimmed();
}

// The folders of "PATH a;b", "PATH=a;b" or "SET PATH=%PATH%;a".
std::optional<QStringList> pathValue(const QString &command)
{
    QString value;
    if (const auto set = setValue(command, QStringLiteral("path")))
        value = *set;
    else if (autoexecStartsWith(command, {QStringLiteral("path "), QStringLiteral("path=")}))
        value = command.mid(5);
    else
        return std::nullopt;
    QStringList folders;
    for (QString folder : value.split(u';')) {
        folder = folder.trimmed();
        // "PATH = /bin" reaches here as "= /bin" because only five characters are cut, so the
        // leading '=' is dropped.
        if (folder.startsWith(u'='))
            folder = folder.mid(1).trimmed();
        // Keeps only absolute folders without a colon, which drops "%PATH%" and "C:\DOS";
        // "PATH=%PATH%;/usr/bin" keeps "/usr/bin".
        if (folder.startsWith(u'/') && !folder.contains(u':'))
            folders << folder;
    }
    return folders;
}

} // namespace

AutoexecValues readAutoexecValues(const QStringList &lines)
{
    AutoexecValues v;
    for (const QString &line : lines) {
        const QString command = autoexecCommand(line);
        // Each line counts for only one setting, and a later line for the same name replaces the
        // earlier value.
        if (const auto pgp = setValue(command, QStringLiteral("PGPPATH")))
            v.pgpPath = *pgp;
        else if (const auto tz = setValue(command, QStringLiteral("TZ")))
            v.timeZone = *tz;
        else if (const auto mix = setValue(command, QStringLiteral("MIXPATH")))
            v.mixPath = *mix;
        else if (const auto folders = pathValue(command)) {
            // Folders from every PATH line build up in first-seen order, with repeats skipped.
            for (const QString &folder : *folders)
                if (!v.pathFolders.contains(folder))
                    v.pathFolders << folder;
        }
    }
    return v;
}

} // namespace morvel
