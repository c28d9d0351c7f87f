// What the decryption watcher reads back when a session ends: the
// decryptor's run file <tag>.RUN, the session's files, the decrypted text
// for the clipboard, and the clearing away of the files.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace morvel {

struct RunFileReading {
    bool readable = true; // false: the file broke off before its status was complete
    QString message;      // the error message, each line ended by CR LF; empty on success
    QString error;        // why it could not be read
};

// The run file's lines: "DEC_RUN", four lines of the decryptor's own, the
// status, then on failure the message lines up to "---end". A first line
// other than "DEC_RUN" counts as success.
RunFileReading readDecryptRunFile(const QStringList &lines);

// The message when the run file is missing altogether.
inline const QString UnknownDecryptError = QStringLiteral("An unknown error occurred while decrypting.");

struct DecryptSessionFiles {
    QString tagFile;     // <ProgramDir>/<tag>.TAG
    QString runFile;     // <ProgramDir>/<tag>.RUN
    QString output;      // <work>/DEC_MSG.tmp
    QString clipboardIn; // <work>/DEC_MSG.1
    QString passFile;    // <work>/PassFile.tmp, found without regard to case
};

DecryptSessionFiles decryptSessionFiles(const QString &programDir, const QString &tag, const QString &workPath);

// True once the decryptor has created the session's marker.
bool decryptSessionEnded(const DecryptSessionFiles &files);
// The result of the session: the run file read, or UnknownDecryptError as
// the message when there is none.
RunFileReading readSessionResult(const DecryptSessionFiles &files);
// The decrypted text for the clipboard, all of it (a text cut short would be
// a broken message), and the output file wiped; empty when there is none.
std::optional<QString> takeSessionOutput(const DecryptSessionFiles &files);
// Removes the clipboard input, the marker and the run file.
void removeSessionFiles(const DecryptSessionFiles &files);

} // namespace morvel
