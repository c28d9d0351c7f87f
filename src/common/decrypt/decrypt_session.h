// Starting a mail-decryption session: the PassFile, the clipboard input, the
// start of the decryptor through DecMin.pif or DecWin.pif, and the question
// that gives a running session up.
#pragma once

#include <QString>
#include <QTimer>
#include <functional>

namespace morvel {

// The main window hands over its decrypt timer and the check mark of its
// "Diagnostic Mode" item; sessions cannot start before it has.
void setDecryptHost(QTimer *decryptTimer, std::function<bool()> diagnosticMode);

// Starts the session described by the shared request; DecryptSessionTag
// holds its new tag. On any failure the timer stops and the tag is cleared.
void StartDecryptSession();

// True when the caller may go on: no session runs, or the user gave the
// running one up (its decryptor is stopped and its PassFile wiped).
bool ConfirmAbortDecrypt();

// Gives the running session up without asking: stops its decryptor, clears
// the tag and timer, and wipes its PassFile and output.
void AbandonDecryptSession();

// The argument string that the launcher hands the decryptor.
QString decryptorArguments(const QString &programDir, const QString &tag, const QString &passFileName);

} // namespace morvel
