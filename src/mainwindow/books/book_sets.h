// Book sets: the files that running and sending a book leave beside it (the
// book, the replay book, the mail header and text files, the attachment
// armour and the numbered mail parts), found from any file of the set, and
// the batch that wipes whole sets in one session.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace morvel {

// The four ways of removing files from the panes, by menu index; the text
// is also a word of the messages. "" for any other index.
QString deleteModeText(int index);
inline const QString DeleteMode = QStringLiteral("Delete");
inline const QString DeleteSetMode = QStringLiteral("Delete set of");
inline const QString WipeMode = QStringLiteral("Wipe");
inline const QString WipeSetMode = QStringLiteral("Wipe set of");

// The extensions of a set, in order.
inline const std::array<QString, 5> BookSetExtensions = {QStringLiteral("BK"), QStringLiteral("BK_"),
                                                         QStringLiteral("BK0"), QStringLiteral("BK1"),
                                                         QStringLiteral("ASC")};

// The folder and name of a file up to its last dot: the common part of the
// names of its set ("/books/a.v2" for "/books/a.v2.bk").
QString bookSetBase(const QString &path);

// The files of the set of path that exist: for each extension in order the
// files named base "." extension, the base with its letter case and the
// extension in any case; then the parts, base "." and digits only, those
// beginning with 1 to 9 in that order.
QStringList bookSetFiles(const QString &path);

// The question before removing: one file by its name (its set by the base),
// several by their count.
QString deleteConfirmText(const QString &mode, const QStringList &selection);


// The batch lines that wipe the set of path with the wipe command, each
// "if exist F command F" with F one word for the worker. An extension with
// no file on disk gets its line all the same, in capitals. False, with the
// reason, when a name cannot be carried on a batch line (a line break in it).
bool wipeSetLines(const QString &path, const QString &wipeCommand, QStringList &lines, QString &error);

} // namespace morvel
