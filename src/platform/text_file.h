// Reading and writing the program's own text files: lines end in CR LF when
// written; a reader accepts CR LF, LF or CR. Rewrites go to a temporary
// file that is renamed over the old one, so a failed write leaves it intact.
#pragma once

#include "atomic_save.h"
#include "result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace morvel {

// Splits text at CR LF, LF or CR. A final line end does not open an empty
// last line, as a line-by-line reader would see it.
QStringList splitLines(const QString &text);

// Byte lines split the same way, for files that are kept as bytes (mail,
// outside programs' files). With keepLast, a final line end does open an
// empty last line (a multi-line value followed by its own line end).
QList<QByteArray> splitByteLines(const QByteArray &bytes, bool keepLast = false);
// Each line followed by CR LF.
QByteArray joinCrLf(const QList<QByteArray> &lines);

// The lines of a text file, decoded (UTF-8, else Windows-1252); nullopt when
// the file cannot be opened.
std::optional<QStringList> readTextLines(const QString &path, QString *error = nullptr);

// Walks the lines of a file the way a sequential reader does: reading past
// the end yields empty strings and sets atEnd(), so "stop silently at the end
// of the file" is a matter of testing atEnd().
class LineCursor {
public:
    explicit LineCursor(QStringList lines = {}) : lines_(std::move(lines)) {}
    bool atEnd() const { return pos_ >= lines_.size(); }
    QString next() { return atEnd() ? QString() : lines_.at(pos_++); }
    void skip(int count) { pos_ = std::min<qsizetype>(pos_ + count, lines_.size()); }
    qsizetype position() const { return pos_; }
    qsizetype size() const { return lines_.size(); }

private:
    QStringList lines_;
    qsizetype pos_ = 0;
};

// Collects lines and ends each with CR LF.
class CrLfWriter {
public:
    CrLfWriter &line(const QString &text = {});
    CrLfWriter &lines(const QStringList &texts);
    QByteArray bytes() const { return buffer_; }

private:
    QByteArray buffer_;
};

// Writes a fresh file that only its owner can read or write (for plain text
// and passphrases on their way to an outside program). Any earlier file is
// removed first so its permissions are not inherited; a failed write leaves
// no partial file.
Result writePrivateFile(const QString &path, const QByteArray &bytes);


} // namespace morvel
