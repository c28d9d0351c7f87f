// New names for message files in a mail folder: an 8-character random tag
// that is the base name (the text before the first ".") of no entry in the
// folder, whatever its extension or letter case, so the new file never
// pairs up with a message, text file or decrypted copy already there.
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

    // Creates "<TAG><extension>" in the folder and leaves it open for
    // writing in file. The folder is listed once, at the first call; the
    // file itself is created exclusively, so a name taken meanwhile is
    // never overwritten.
    Result create(QFile &file, const QString &extension = QStringLiteral(".ML0"));

private:
    void list();
    QString folder_;
    std::function<QString()> tags_;
    QSet<QString> taken_; // upper-cased base names
    bool listed_ = false;
};

} // namespace morvel
