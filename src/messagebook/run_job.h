// A book run as files: the job file that hands a run to the book worker,
// the result block the worker appends to it, the signer of the run taken
// from the nym registry, and the names of the worker's temporary files.
#pragma once

#include "result.h"
#include "shared_state.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace morvel {

// The job lines of one run, in file order.
struct RunJob {
    QString version;       // the program version
    QString created;       // the mail date of the run
    QString bookPath;      // the book file the worker reads
    QString mailPath;      // where the mail files go
    QString workPath;      // where the temporary files go
    QString pgpCommand;
    QString wipeCommand;
    QString mixmasterPath;
    QChar handOver = u'L'; // how the worker hands PGP the passphrase: S, E or L
    QStringList remailers; // the known remailers of the chain's mode, whole lines
};

// The job lines as the file holds them, each ended by CR LF. A known
// remailer line that could be taken for the opening of the result block
// (the part marker) or that would break a line is left out.
QStringList runJobLines(const RunJob &job);
QByteArray formatRunJob(const RunJob &job);
// Writes the job file afresh, readable by its owner only.
Result writeRunJob(const QString &path, const RunJob &job);

// What the worker reported at the end of the job file.
struct RunResult {
    enum class Kind { NoJobFile, Success, Error, Unknown };
    Kind kind = Kind::NoJobFile;
    QString status;  // success: the status line for the status bar
    QString message; // error: the message lines, each ended by CR LF, then "(C [B])"
};
// Reads the result block that follows the first jobLines lines of the job
// file: lines the program wrote itself never count as the worker's.
RunResult readRunResult(const QString &path, qsizetype jobLines);
// The text of the "Run Error" box of a run that did not succeed; empty on
// success.
QString runErrorText(const RunResult &result);

// The signer of a run, from the nym registry.
struct RunSigner {
    QString address; // the registry row's passphrase column; never on a command line
    QString key;
    QChar handOver = u'L';
};
// From text, the text's sign key and the attachment entries (the chain's
// trailing empty entry included) decide the row.
RunSigner findRunSigner(const Table<QString, 201, 7> &nyms, const QString &from, const QString &signKey,
                        const QStringList &attachments);
// The rest of the worker's argument string after the mode letter and tag:
// the passphrase, a double quote and the signer's key name (left out when it
// holds a double quote, which would end the passphrase early; the worker
// then takes the book's Sign field).
QString runCommandTail(const RunSigner &signer);
// The key a Sign field names: the field trimmed, cut before a run of three
// blanks (the key window's choice is the key id, three blanks and the quoted
// user id) and without the double quotes around a quoted user id.
QString signerName(const QString &field);

// "M" and the first four characters of the job file's name: the prefix of
// the worker's temporary files in the work path.
QString runTempPrefix(const QString &runFile);

} // namespace morvel
