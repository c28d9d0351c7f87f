// What the viewer knows about one listed message of a mail folder, and the
// limits of a folder's listing.
#pragma once

#include <QDateTime>
#include <QString>

namespace morvel {

struct MessageRecord {
    QString FileName; // as named on disk; for a message its .ML1 when one exists, else its .ML0
    QString MsgType;  // "Msg", "Dec", "PGP", "Snt", "TXT", "ERR"; empty = not read yet
    QString Subject;
    QString Sender;
    QString DateText;
    QString Flags;    // "*" unread, "!" in the running decryption session, " " none
    double Size = 0;
    QDateTime FileDate; // sort date

    bool operator==(const MessageRecord &) const = default;
};

// At most this many messages are listed, and this many message files scanned.
constexpr int MaxListedMessages = 750;
constexpr int MaxScannedFiles = 1500;

// The sort date of text files: before any message.
inline const QDateTime TextFileDate(QDate(1981, 1, 1), QTime(0, 0));

// The text before the first "." of a file name: what names a message.
inline QString messageBaseName(const QString &fileName)
{
    return fileName.section(u'.', 0, 0);
}

// The text after the first "." of a file name.
inline QString messageExtension(const QString &fileName)
{
    const qsizetype dot = fileName.indexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

} // namespace morvel
