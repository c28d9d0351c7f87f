// The install wizard's file edits (see autoexec_update.h).
#include "autoexec_update.h"

#include "autoexec_file.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "text_codec.h"
#include "text_file.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace morvel {

namespace {

// The openings that mark a search-path, TZ, PGPPATH or MIXPATH line; a command that starts with
// any entry of a list counts as that setting, so "PATH x", "PATH=x" and "SET PATH=x" are all path
// lines.
const QStringList PathWords = {QStringLiteral("path "), QStringLiteral("path="), QStringLiteral("set path=")};
const QStringList TimeZoneWords = {QStringLiteral("set tz="), QStringLiteral("set tz ")};
const QStringList PgpPathWords = {QStringLiteral("set pgppath="), QStringLiteral("set pgppath ")};
const QStringList MixPathWords = {QStringLiteral("set mixpath="), QStringLiteral("set mixpath ")};

// Writes the lines under the temporary name, then renames it over target.
Result replaceThrough(const QString &temp, const QString &target, const QStringList &lines)
{
    // The whole text is built in memory before anything is written, so a failed write leaves the
    // target as it was.
    CrLfWriter out;
    out.lines(lines);
    if (const Result written = writePrivateFile(temp, out.bytes()); !written)
        return written;
    // std::rename replaces an existing target, which QFile::rename refuses to do; on failure the
    // temporary file is removed so none is left behind.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return Result::failure(QStringLiteral("Cannot replace ") + target);
    }
    return Result::ok();
}

} // namespace

QStringList updateAutoexecLines(const QStringList &lines, const QString &folder, const QString &timeZone,
                                int mode)
{
    // "?", with or without blanks around it, means the user does not know the zone: TZ lines stay
    // as they are and none is added.
    const bool keepTimeZone = timeZone.trimmed() == QLatin1String("?");
    // Each flag records a setting the file already has; whatever is still false after the loop
    // goes into the appended block.
    bool onPath = false, timeZoneFound = false, pgpPathFound = false, mixPathFound = false;
    QStringList out;
    for (const QString &line : lines) {
        const QString t = autoexecCommand(line);
        QString written = line;
        if (mode == AutoexecPgp) {
            if (autoexecStartsWith(t, PathWords)) {
                // The folder counts as on the path when a semicolon follows it or it ends the
                // line, in any case; for C:\PGP, "PATH C:\DOS;C:\PGP" and "path c:\pgp;c:\dos"
                // both match. A path line without it is kept unchanged.
                if (t.contains(folder + u';', Qt::CaseInsensitive) || t.endsWith(folder, Qt::CaseInsensitive))
                    onPath = true;
            } else if (autoexecStartsWith(t, TimeZoneWords)) {
                timeZoneFound = true;
                if (!keepTimeZone)
                    written = QStringLiteral("SET TZ=") + timeZone;
            } else if (autoexecStartsWith(t, PgpPathWords)) {
                written = QStringLiteral("SET PGPPATH=") + folder;
                pgpPathFound = true;
            }
        } else if (mode == AutoexecMixmaster && autoexecStartsWith(t, MixPathWords)) {
            // With no folder the line becomes empty instead of being dropped, so the file keeps
            // its number of lines.
            written = folder.isEmpty() ? QString() : QStringLiteral("SET MIXPATH=") + folder;
            mixPathFound = true;
        }
        out << written;
    }
    // The block holds only the missing lines; with path and PGPPATH present, TZ missing and "?"
    // given, it is just the REM heading between two empty lines.
    if (mode == AutoexecPgp && (!onPath || !timeZoneFound || !pgpPathFound)) {
        out << QString() << QStringLiteral("REM Morvel PGP Installation");
        if (!onPath)
            out << QStringLiteral("SET PATH=%PATH%;") + folder;
        if (!pgpPathFound)
            out << QStringLiteral("SET PGPPATH=") + folder;
        if (!timeZoneFound && !keepTimeZone)
            out << QStringLiteral("SET TZ=") + timeZone;
        out << QString();
    }
    if (mode == AutoexecMixmaster && !folder.isEmpty() && !mixPathFound)
        out << QString() << QStringLiteral("SET MIXPATH=") + folder << QString();
    return out;
}

void UpdateAutoexec(const QString &autoexecFile, const QString &folder, const QString &timeZone, int mode,
                    int &result)
{
    // Set first, so every path that does not reach fail leaves 0.
    result = 0;
    const QString dir = QFileInfo(autoexecFile).absolutePath();
    const QString backup = findNoCase(dir, QStringLiteral("Autoexec.MRV"));
    const QString temp = dir + QStringLiteral("/MRVAutoexec.tmp");
    // Removes the temporary file, shows the box and sets result to 1; callers write "return
    // fail(...)", which works because it returns void.
    auto fail = [&](const QString &why) {
        QFile::remove(temp);
        MsgBox(QStringLiteral("An error has occurred.  Unable to continue.\r") + why, vbCritical,
               QStringLiteral("Autoexec.BAT Update Error"));
        result = 1;
    };

    QByteArray old;
    // A missing file leaves old empty: the backup is then an empty file and the edit starts from
    // no lines.
    if (QFileInfo::exists(autoexecFile)) {
        QFile in(autoexecFile);
        if (!in.open(QIODevice::ReadOnly))
            return fail(in.errorString());
        old = in.readAll();
    }
    // The backup is saved before the target is touched; if it cannot be saved, the original is
    // left unchanged.
    if (const Result saved = saveAtomically(backup, old); !saved)
        return fail(saved.errorString);
    // An empty file is taken as no lines, without decoding or splitting it.
    const QStringList lines = old.isEmpty() ? QStringList() : splitLines(decodeText(old));
    if (const Result replaced = replaceThrough(temp, autoexecFile, updateAutoexecLines(lines, folder, timeZone, mode));
        !replaced)
        return fail(replaced.errorString);
}

QStringList armorLinesConfig(const QStringList &lines)
{
    QStringList out;
    bool found = false;
    for (const QString &line : lines) {
        // Every line whose trimmed text starts with "Armorlines" in any case is replaced;
        // "armorlines=1" and "ArmorLines = 5" both become "ArmorLines = 0".
        if (line.trimmed().startsWith(QLatin1String("Armorlines"), Qt::CaseInsensitive)) {
            out << QStringLiteral("ArmorLines = 0");
            found = true;
        } else {
            out << line;
        }
    }
    if (!found)
        out << QString() << QStringLiteral("ArmorLines = 0");
    return out;
}

Result rewritePgpConfig(const QString &configFile)
{
    QString error;
    // When reading fails, its error text is passed on and the file is not touched.
    const std::optional<QStringList> lines = readTextLines(configFile, &error);
    if (!lines)
        return Result::failure(error);
    // The temporary file lies beside config.txt, so the rename stays inside one folder.
    return replaceThrough(QFileInfo(configFile).absolutePath() + QStringLiteral("/MRVconfig.tmp"), configFile,
                          armorLinesConfig(*lines));
}

} // namespace morvel
