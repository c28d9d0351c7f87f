// Book sets and the wipe batch (see book_sets.h).
#include "book_sets.h"

#include "dos_session.h"
#include "file_lookup.h"

#include <QDir>
#include <QFileInfo>

namespace morvel {

namespace {

// One listing of the set's folder, taken once, that every filter below reads. Files made after the
// listing are not seen.
struct SetEntries {
    QString folder;
    QString name; // base name, letter case kept
    QStringList entries;
};

// The name is the file name up to its last dot, so any member of a set gives the same name. The
// listing includes hidden files, leaves out folders, and is sorted by name, which fixes the order
// of the matches within one extension.
SetEntries setEntries(const QString &path)
{
    const QFileInfo info(path);
    SetEntries set;
    set.folder = info.path();
    set.name = fileBaseName(info.fileName());
    set.entries = QDir(set.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return set;
}

// The entries named base "." extension, the extension in any case.
QStringList withExtension(const SetEntries &set, const QString &extension)
{
    QStringList out;
    // The base must match with its letter case, because startsWith is case-sensitive here, while
    // the extension may be in any case. For name "a" and extension "BK", "a.bk" and "a.BK" match
    // but "A.bk" does not.
    const QString prefix = set.name + u'.';
    for (const QString &entry : set.entries)
        if (entry.startsWith(prefix) && entry.mid(prefix.size()).compare(extension, Qt::CaseInsensitive) == 0)
            out.append(entry);
    return out;
}

// The numbered parts whose number begins with digit.
QStringList partsFrom(const SetEntries &set, QChar digit)
{
    QStringList out;
    const QString prefix = set.name + u'.';
    for (const QString &entry : set.entries) {
        if (!entry.startsWith(prefix))
            continue;
        const QString number = entry.mid(prefix.size());
        // The number must be non-empty, start with the given digit and hold only the digits 0 to
        // 9. "a.10" counts under 1, while "a.01", "a.1x" and "a." never count.
        bool digits = !number.isEmpty() && number.front() == digit;
        for (QChar c : number)
            digits = digits && c >= u'0' && c <= u'9';
        if (digits)
            out.append(entry);
    }
    return out;
}

QString inFolder(const QString &folder, const QString &name)
{
    // The root "/" already ends in a slash. "/" with "a.bk" gives "/a.bk", and "/books" with
    // "a.bk" gives "/books/a.bk".
    return folder == QStringLiteral("/") ? folder + name : folder + u'/' + name;
}

} // namespace

QString deleteModeText(int index)
{
    // Callers later compare the returned text with these constants, so the text alone decides the
    // mode.
    switch (index) {
    case 0: return DeleteMode;
    case 1: return DeleteSetMode;
    case 2: return WipeMode;
    case 3: return WipeSetMode;
    default: return {};
    }
}

QString bookSetBase(const QString &path)
{
    const QFileInfo info(path);
    // For example, "/books/a.v2.bk" gives "/books/a.v2".
    return inFolder(info.path(), fileBaseName(info.fileName()));
}

QStringList bookSetFiles(const QString &path)
{
    const SetEntries set = setEntries(path);
    QStringList files;
    for (const QString &extension : BookSetExtensions)
        for (const QString &entry : withExtension(set, extension))
            files.append(inFolder(set.folder, entry));
    // Parts are grouped by their first digit, so "a.10" comes before "a.2".
    for (char n = '1'; n <= '9'; ++n)
        for (const QString &entry : partsFrom(set, QChar::fromLatin1(n)))
            files.append(inFolder(set.folder, entry));
    return files;
}

QString deleteConfirmText(const QString &mode, const QStringList &selection)
{
    // Both set modes name the set by its base and add the note.
    const bool wholeSets = mode == DeleteSetMode || mode == WipeSetMode;
    const QString note =
        wholeSets ? QStringLiteral("\r\n\r\n(All files in the set(s) will be removed, including book, replay book, "
                                   "replay file, and mail files.)")
                  : QString();
    if (selection.size() == 1) {
        const QString name = wholeSets ? bookSetBase(selection.front()) : selection.front();
        // For example: "Wipe set of /books/a ?" followed by the note.
        return mode + u' ' + name + QStringLiteral(" ?") + note;
    }
    // For example: "Delete 3 selected files?".
    return mode + u' ' + QString::number(selection.size()) + QStringLiteral(" selected files?") + note;
}

bool wipeSetLines(const QString &path, const QString &wipeCommand, QStringList &lines, QString &error)
{
    const SetEntries set = setEntries(path);
    QStringList names;
    for (const QString &extension : BookSetExtensions) {
        const QStringList found = withExtension(set, extension);
        // No file has this extension, so the name is built with the extension as listed, in
        // capitals. The batch's "if exist" then skips it when the batch runs.
        if (found.isEmpty())
            names.append(set.name + u'.' + extension);
        names.append(found);
    }
    for (char n = '1'; n <= '9'; ++n)
        names.append(partsFrom(set, QChar::fromLatin1(n)));

    // Lines are gathered apart and added only when every name passes. A failing set adds nothing,
    // and lines from earlier sets stay.
    QStringList block;
    for (const QString &name : names) {
        const QString file = inFolder(set.folder, name);
        // The worker reads the batch line by line: a line break inside a
        // name would start a command of its own.
        if (file.contains(u'\r') || file.contains(u'\n')) {
            error = QStringLiteral("A file name holds a line break and cannot be wiped in a batch: ") +
                    QString(file).replace(u'\r', u'?').replace(u'\n', u'?');
            return false;
        }
        const QString word = quoteDosArgument(file);
        // The wipe command is inserted as stored, without quoting.
        block.append(QStringLiteral("if exist ") + word + u' ' + wipeCommand + u' ' + word);
    }
    lines.append(block);
    return true;
}

} // namespace morvel
