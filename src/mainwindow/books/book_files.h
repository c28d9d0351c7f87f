// What the main window needs to know of a book file before it hands it to a
// book window: its kind by the first line, whether two paths name one file,
// and the default books it makes when none exists.
#pragma once

#include "result.h"

#include <QByteArray>
#include <QString>

namespace morvel {

enum class BookKind {
    Missing,     // no file of that name
    Unreadable,  // there, but it cannot be read (error says why)
    MessageBook, // a message book or template
    NymBook,
    Other,       // any other first line, or an empty file
};

struct BookProbe {
    BookKind kind = BookKind::Missing;
    QString error;
};

// The first line of the file, read as bytes up to the first CR or LF; the
// tags compare exactly, letter case and blanks included.
BookProbe probeBookFile(const QString &path);

// True when both paths lead to the same file (links and "." or ".." resolved);
// paths of files that do not exist compare as clean absolute paths. An empty
// path names no file.
bool sameBookFile(const QString &held, const QString &path);

// A default message or nym book: its first line and five empty lines, each
// ending CR LF.
QByteArray defaultBookBytes(BookKind kind);

// The default book of a folder: the first of the names that exists (found
// without regard to letter case), else the last name, made as a default
// book of that kind.
struct DefaultBook {
    QString path;
    bool made = false;
};
// Fills path; made is true when the file was written. A failed write is
// reported in the Result.
Result findOrMakeDefaultBook(const QString &folder, const QStringList &names, BookKind kind, DefaultBook &book);

} // namespace morvel
