// Small helpers of the viewer tests: message files with chosen dates, and
// what a folder's files look like (to check that a load changed none).
#pragma once

#include "mailbox_addresses.h"
#include "temp_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>

namespace morvel::test {

inline void setModified(const QString &path, const QDateTime &when)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(when, QFileDevice::FileModificationTime);
}

// A retrieved message as the retrieval writes it.
inline QByteArray retrievedMessage(const QByteArray &subject, const QByteArray &from = "a@example.org",
                                   const QByteArray &body = "body\r\n")
{
    return "From " + RetrievalFromAddress.toLatin1() + " Tue Dec  1 10:00:00 2026\r\nFrom: " + from
           + "\r\nSubject: " + subject + "\r\nDate: Tue, 1 Dec 2026 10:00:00 -0000\r\n\r\n" + body;
}

// name -> size, modification time and digest of every file of a folder.
inline QMap<QString, QString> folderState(const QString &folder)
{
    QMap<QString, QString> state;
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        file.open(QIODevice::ReadOnly);
        state.insert(f.fileName(), QString::number(f.size()) + u' ' + f.lastModified().toString(Qt::ISODateWithMs) + u' '
                                       + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()));
    }
    return state;
}

} // namespace morvel::test
