// The listing of one mail folder: scanning its message files, reconciling
// them with the entries already listed and with the folder index, reading
// the headers of messages not known yet, and ordering them newest first.
// The window shows what a load produced; this layer holds no widgets.
#pragma once

#include "message_header.h"
#include "message_record.h"
#include "result.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace morvel {

// What a load needs of the rest of the program.
struct FolderLoadContext {
    QString currentFolder;   // the folder to list, no trailing "/"
    QString inboxFolder;     // the root of the folder tree
    QString retrievalInbox;  // the retrieval's Inbox folder, no trailing "/"
    bool retrievalRunning = false;
    QString retrievalFile;   // the file a running retrieval writes
    QString decryptSessionTag;
    QStringList decryptOutput;
    int decryptOutputCount = 0;
    const AliasTable *aliases = nullptr;
};

// A message box the load asks the window to show, in order.
struct LoadNotice {
    QString text;
    int style = 0;
    QString title;
};

struct FolderLoadOutcome {
    bool changed = false;     // the list was rebuilt: the window redraws it whole
    QList<int> redrawn;       // rows to redraw when it was not
    QList<LoadNotice> notices;
};

class FolderStore {
public:
    // The listed entries of the current folder in list order (row i = entry i).
    QList<MessageRecord> MessageList;
    int MessageCount() const { return static_cast<int>(MessageList.size()); }

    // Mode 1 lists afresh; mode 0 keeps the list and merges new or changed
    // files into it.
    FolderLoadOutcome LoadFolder(int mode, const FolderLoadContext &context);

    // Writes the folder's index from the list (deletes it when the list is empty).
    Result SaveIndex(const QString &folder, const QString &appVersion) const;

    // How many message files the loads opened to read their headers.
    int headerReads = 0;
};

// The files a load lists in a folder, newest first: one (name, base) pair
// per message, its .ML1 when there is one; a running retrieval's file is left
// out. At most MaxScannedFiles pairs; full is set when more were there.
struct ScannedMessage {
    QString fileName;
    QString baseName;
    qint64 size = 0;
    qint64 modifiedMs = 0; // of the raw file when there is one
};
QList<ScannedMessage> scanMessageFiles(const QString &folder, bool retrievalRunning,
                                       const QString &retrievalFile, bool *full);

} // namespace morvel
