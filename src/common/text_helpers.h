// Small pure helpers that every window calls: paths, the random tag, text
// before a delimiter, replace-all, the mail date line and book entry fields.
#pragma once

#include <QDateTime>
#include <QString>

namespace morvel {

// Path less one trailing "/".
QString StripSlash(const QString &path);
// Eight characters from A-Z and 1-9,0, drawn from the system's random source:
// tags name job files in a shared folder and must not be predictable.
QString RandomTag();
// Part 0: folder with its trailing "/"; 1: file name; 2: name before the
// first "."; 3: name after the first "."; other parts give "".
QString ParsePath(const QString &path, int part);
// True when no part of the path holds a blank or a character that a
// command line, a redirection or a batch line could read as something other
// than part of a name, and a relative path does not begin with "-".
bool commandLinePathOk(const QString &path);
// Text before the first occurrence of delimiter; all of text when absent.
QString LeftOf(const QString &text, const QString &delimiter);
// Every occurrence replaced; the inserted text is never searched again.
QString ReplaceAll(const QString &text, const QString &find, const QString &replacement);
// "Wed, 09 Dec 2026 10:15:30 -0000": local time, zone always " -0000".
QString MailDate();
QString MailDate(const QDateTime &when);
// The value of a field ("     ;" + key) in a book list entry; "" when absent.
QString GetBookField(const QString &text, const QString &key);

} // namespace morvel
