/*
 * Serves the rest of the module with small file-system jobs that report trouble through MsgBox
 * boxes rather than error codes. Path checks, wildcard searches and folder creation work straight
 * on the file system through Qt. LoadTextFile gets its name from chooseTextFile, and the two share
 * InsertPath in the shared state, so each "Open Text File" dialog starts where the last read left
 * off. ShowHelp picks its page through helpFileFor and hands it to the desktop opener, with a box
 * for a missing page or one that cannot be shown.
 */
#include "folder_helpers.h"

#include "desktop.h"
#include "dialogs.h"
#include "file_lookup.h"
#include "shared_state.h"
#include "short_path.h"
#include "text_codec.h"
#include "text_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace morvel {

namespace {
// Indexed by language number, so this order must match ShowHelp's 0 to 3.
const char *const kHelpFiles[] = {"Morvel.html", "MorvelFr.html", "MorvelDe.html", "MorvelEs.html"};
// Only printed in the missing-help box; nothing here opens it.
const QString kTranslationsPage = QStringLiteral("http://morvel.invalid/help/");
} // namespace

int CheckDOSPath(const QString &pathName, int buttons)
{
    if (commandLinePathOk(pathName))
        return -1;
    // A buttons value of -1 asks for the verdict only: no box is shown and 0 means the path failed
    // the check.
    if (buttons == -1)
        return 0;
    // Looked up only for the box; an empty short name drops the tip line added below.
    const QString shortName = GetShortPath(pathName);
    QString text = QStringLiteral("The pathname ") + pathName +
                   QStringLiteral(" is not a valid DOS pathname, and will generate errors with this software.  "
                                  "DOS file and directory names may be up to 8 characters with a 3 "
                                  "character extension, with no spaces.  (eg FILENAME.EXT)") +
                   u'\r' + u'\r' +
                   QStringLiteral("Tip: All Windows95 long pathnames have a DOS equivalent.  To determine this "
                                  "equivalent, open a DOS shell and drag the file to it, or use chdir and dir "
                                  "commands.");
    if (!shortName.isEmpty())
        text += u'\r' + QString(u'\r') + QStringLiteral("The current short name for ") + pathName +
                QStringLiteral(" is ") + u'\r' + shortName;
    // The caller gets the button pressed, so a style with more than one button lets it decide
    // whether to go on.
    return MsgBox(text, buttons, QStringLiteral("Invalid Pathname"));
}

QString SafeDir(const QString &pathName, int attributes)
{
    if (pathName.isEmpty())
        return {};
    const QFileInfo whole(pathName);
    // Only the last part of the path counts as a pattern; a * or ? in an earlier part is passed
    // literally to the folder listing.
    const bool wildcard = pathName.section(u'/', -1).contains(QRegularExpression(QStringLiteral("[*?]")));
    if (!wildcard) {
        if (!whole.exists())
            return {};
        // A folder passes only when vbDirectory is asked for; an existing plain file always
        // passes.
        if (whole.isDir() && !(attributes & vbDirectory))
            return {};
        // The bare name is returned, not the full path; a path ending in a slash has an empty file
        // name and yields ".".
        return whole.fileName().isEmpty() ? QStringLiteral(".") : whole.fileName();
    }
    // With no folder part the search runs in the current directory.
    const QString folder = ParsePath(pathName, 0).isEmpty() ? QStringLiteral(".") : ParsePath(pathName, 0);
    // The pattern is anchored and ignores case, so "*.TXT" finds "a.txt" but not "a.txt.bak".
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(ParsePath(pathName, 1)),
                                QRegularExpression::CaseInsensitiveOption);
    // Hidden and system files are searched too; folders join only with vbDirectory, and "." and
    // ".." never match.
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System;
    if (attributes & vbDirectory)
        filters |= QDir::Dirs | QDir::NoDotAndDotDot;
    // Entries come sorted by name, so with a.txt and b.txt a search for "*.txt" returns "a.txt"
    // whatever their order on disk.
    for (const QString &entry : QDir(folder).entryList(filters, QDir::Name))
        if (re.match(entry).hasMatch())
            return entry;
    return {};
}

bool EnsureDir(const QString &dirPath)
{
    const QString path = StripSlash(dirPath);
    // An empty path after stripping stands for the root folder, not the current one.
    const QString target = path.isEmpty() ? QStringLiteral("/") : path;
    if (QFileInfo(target).isDir())
        return true;
    QDir().mkdir(target); // one level only; a failure shows below
    // Checked again instead of trusting mkdir, which also fails when the folder already exists, so
    // only a real absence is reported.
    if (QFileInfo(target).isDir())
        return true;
    MsgBox(QStringLiteral("Unable to access or create directory ") + path, vbCritical | vbOKOnly,
           QStringLiteral("Path Access Error"));
    return false;
}

QString GetShortPath(const QString &longPath)
{
    // An empty result here leaves the short-name tip out of CheckDOSPath's box.
    return shortPathName(longPath);
}

std::optional<QString> chooseTextFile()
{
    const SharedState &s = shared();
    FileDialogRequest request;
    request.title = QStringLiteral("Open Text File");
    request.filter = QStringLiteral("All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.flags = cdlOFNFileMustExist | cdlOFNHideReadOnly;
    request.fileName = ParsePath(s.InsertPath, 1);
    request.initDir = StripSlash(ParsePath(s.InsertPath, 0));
    std::optional<QString> chosen = dialogs().openFile(request);
    // An empty name counts as a cancel too, so callers get a value only when a file was picked.
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen;
}

QString LoadTextFile()
{
    SharedState &s = shared();
    const std::optional<QString> chosen = chooseTextFile();
    // PartMarker is the one return for a cancel, a missing file and a read error alike.
    if (!chosen)
        return PartMarker;
    if (!QFileInfo::exists(*chosen)) {
        MsgBox(QStringLiteral("The specified file was not found."), vbOKOnly, QStringLiteral("File Not Found"));
        return PartMarker;
    }
    // Recorded before the file is opened, so even a file that then fails to read is where the next
    // dialog starts.
    s.InsertPath = *chosen;
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        MsgBox(QStringLiteral("An error occurred while loading this file.\r\n") + file.errorString(), vbCritical,
               QStringLiteral("Read Error"));
        return PartMarker;
    }
    return decodeText(file.readAll());
}

QString helpFileFor(const QString &programDir, int language)
{
    // Any number outside 0 to 3, such as -1 or 7, falls back to the first page.
    const int index = language >= 0 && language < 4 ? language : 0;
    // Each language has its own page; a missing one is reported by its name.
    return findNoCase(programDir, QString::fromLatin1(kHelpFiles[index]));
}

void ShowHelp(int language)
{
    const QString path = helpFileFor(shared().ProgramDir, language);
    if (!QFileInfo::exists(path)) {
        MsgBox(QStringLiteral("The help file ") + path + QStringLiteral(" was not found.") + u'\r' +
                   QStringLiteral("For translation download locations, visit") + u'\r' + kTranslationsPage,
               vbCritical, QStringLiteral("File Not Found"));
        return;
    }
    // The page is there but nothing on this desktop shows it; the opener
    // may say so only after a while.
    const auto unshown = [path] {
        MsgBox(QStringLiteral("The help file ") + path +
                   QStringLiteral(" cannot be shown: no program on this desktop opens it."),
               vbCritical, QStringLiteral("Help Not Shown"));
    };
    // The lambda captures path by value, so the opener may still call it after ShowHelp returns; a
    // false return means it failed at once, and the box is shown here.
    if (!desktop().openDocument(QUrl::fromLocalFile(path), unshown))
        unshown();
}

} // namespace morvel
