// One decryption session as the PassFile describes it: read the inputs, find
// and decrypt every PGP block with the nyms' passphrases, decode attachments,
// write the output where the PassFile says and keep or delete the input mail.
#pragma once

#include "pass_file.h"
#include "run_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace morvel::mrvdec {

struct JobContext {
    QString programDir;
    QString tag;
    // Asks the user for a passphrase; nullopt when nobody can be asked.
    std::function<std::optional<QByteArray>(const QString &prompt)> ask;
    // Progress lines for diagnostic mode (never a passphrase).
    std::function<void(const QString &line)> note;
};

RunReport runDecryptJob(const PassFile &job, const JobContext &context);

// The sibling that stands in for a missing input file: same folder, the
// name before its first "." and ".1".
QString inputSibling(const QString &path);

// The "From " line that opens each decrypted message: the number of layers
// opened with a conventional passphrase, and after ".RBE." the reply block
// that opened the first of them (its number in its set, "." and the set's date).
QByteArray decryptorFromLine(int number, const QString &replyBlock, const QDateTime &when);

} // namespace morvel::mrvdec
