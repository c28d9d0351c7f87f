// The message book file (first line MRV_MSGBOOK): reading it into a parsed
// form, applying that to a book holder in file order, and writing a book.
// A read never touches the holder until the whole file has parsed.
#pragma once

#include "message_book.h"
#include "result.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace morvel {

inline const QString BookFileTag = QStringLiteral("MRV_MSGBOOK");

enum class BookSectionKind {
    Settings, Headers, XHeaders, RemailerIgnore, Remailers, Garbage, Chains,
    AttachmentIgnore, Attachments, Mailpath, Workpath, Delwith, DelMail,
    Archive, SavePathname, InsertPathname, Text,
};

struct BookSection {
    BookSectionKind kind;
    QStringList lines; // the section's lines, without its closing marker
    // "---Headers": the two header pairs that follow the first marker.
    std::array<std::optional<std::pair<QString, QString>>, 2> pairs;
    int number = 0;    // "---DelMail"
    QString text;      // "---Text": the message text, as stored
};

struct ParsedBook {
    enum class Status { Read, Missing, NotABook, Failed };
    Status status = Status::Failed;
    QString error; // why a read failed
    std::vector<BookSection> sections;
    // The AUTO hops drawn for the run that wrote the book (the worker's).
    QStringList autoRemailers;
};

// Parses the bytes of a book file (UTF-8, else Windows-1252; CR LF, LF or CR).
ParsedBook parseBook(const QByteArray &bytes);
// Reads and parses a file; Missing when there is no such file.
ParsedBook readBookFile(const QString &path);

struct BookReadOptions {
    bool clearFirst = true;  // false on a window's first activation
    QString defaultWorkPath; // for an empty work path
};

// Applies a parsed book (status Read) to a holder, section by section in
// file order, then the closing steps.
void applyBook(const ParsedBook &book, BookTarget &target, const BookReadOptions &options);

// The garbage value written for a garbage text: its leading number, at most
// 5000.
double writtenGarbage(const QString &text);

// The bytes of a book file, created on the given day.
QByteArray formatBook(const MessageBook &book, const QString &version, const QDate &created);
// Writes a book file through a temporary file renamed over the old one.
Result writeBookFile(const QString &path, const MessageBook &book, const QString &version, const QDate &created);

} // namespace morvel
