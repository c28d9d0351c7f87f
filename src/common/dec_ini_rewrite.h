// The rewrite of one nym's entries in DEC.INI, the outside mail decryptor's
// settings file, as a pure function over its lines. Lines that are not the
// nym's keep their bytes; the nym's current block sets go right after the
// version header, its old sets are dropped, and its key entry gets the
// current secret-key passphrase (or is added when missing).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace morvel {

// One row of the nym registry, as far as DEC.INI goes.
struct DecIniNym {
    QString account;       // the nym's address
    QString keyPassphrase; // its secret-key passphrase
    QString userId;        // "0x" + key id, a user id, or empty
    QString blockSets;     // its block sets, a multi-line text
    QString priorSets;     // its prior block sets
};

struct DecIniRewrite {
    enum Outcome {
        Rewritten,
        NoVersionLine, // no "---versn=" line: not a DEC.INI
        NoEndBlock,    // one of the nym's sets runs to the end of the file
    } outcome = Rewritten;
    double version = 0;        // the number after "---versn="
    bool keyEntryAdded = false; // no entry held the passphrase: one was appended
    bool withoutKeyId = false;  // ... and it names the user id, not a key id
    QList<QByteArray> lines;    // the new file, when rewritten
};

// The key id of a registry user id field ("0x" + id), without its "0x";
// empty when the field is not a key id.
QString decIniKeyId(const QString &userId);

DecIniRewrite rewriteDecIni(const QList<QByteArray> &lines, const DecIniNym &nym);

} // namespace morvel
