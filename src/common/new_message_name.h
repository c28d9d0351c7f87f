// New names for message files in a mail folder: an 8-character random tag
// that is the base name (the text before the first ".") of no entry in the
// folder, whatever its extension or letter case, so the new file never
// pairs up with a message, text file or decrypted copy already there.
// One set serves a whole pass of writes into the folder (a retrieval, an
// import, a queue pass): the folder is listed once, at the first name.
#pragma once

#include "result.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <functional>

namespace morvel {

class NewMessageNames {
public:
    // tags draws the candidates (RandomTag when empty; tests give their own).
    explicit NewMessageNames(QString folder, std::function<QString()> tags = {})
        : folder_(std::move(folder)), tags_(std::move(tags))
    {
    }

    const QString &folder() const { return folder_; }

    // Creates "<TAG><extension>" in the folder and leaves it open for
    // writing in file. The file itself is created exclusively, so a name
    // taken since the listing is never overwritten.
    Result create(QFile &file, const QString &extension = QStringLiteral(".ML0"));

    // The same for a writer that makes the file itself (a hard link of a
    // finished file, say): place makes the file at the path it is given and
    // returns 0, or EEXIST when the name is taken, or another errno value.
    // path receives the name tried last.
    Result place(const std::function<int(const QString &path)> &make, const QString &extension, QString *path);

    // How many folder listings the name sets of this process have made.
    static int listings();

private:
    void list();
    QString folder_;
    std::function<QString()> tags_;
    QSet<QString> taken_; // upper-cased base names
    bool listed_ = false;
};

} // namespace morvel
