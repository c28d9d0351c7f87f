// Runs the PGP command of the job as a filter: an argument vector, the data
// on standard input and the result on standard output. A passphrase goes
// through a pipe named by PGPPASSFD, never through the arguments or the
// environment.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace mrvbook {

struct PgpResult {
    bool ok = false;
    int exitCode = -1;
    QByteArray out;
    QString error; // PGP's own words (its standard error), when it failed
};

// What to do with the data.
struct PgpRequest {
    QStringList recipients; // encrypt to these key names (ids, addresses, user ids)
    QString signer;         // sign with this key name, when not empty
    bool text = true;       // text mode (line ends made canonical); off for files
    bool armorOnly = false; // neither encrypted nor signed, only armoured
    // Encrypted with a pass phrase that PGP asks its user for on the
    // terminal (the run's window); no recipients, no signer.
    bool conventional = false;
};

// The arguments after the command's own words: batch mode, the filter
// letters, "-u" and the signer, and after "--" the recipients, each name
// one argument of its own. Null (with the reason in *problem when given)
// when a name is refused (see keyNameProblem) or there is nothing to do.
// Conventional encryption runs without batch mode, so that PGP asks for
// the pass phrase itself.
std::optional<QStringList> pgpFilterArgs(const PgpRequest &request, QString *problem = nullptr);

class PgpRunner {
public:
    // command: the job's PGP command ("pgp +armorlines=0"), split at blanks.
    explicit PgpRunner(const QString &command) : command_(command.split(u' ', Qt::SkipEmptyParts)) {}
    // passphrase: handed over on each signing run; empty: none given.
    PgpResult run(const PgpRequest &request, const QByteArray &data, const QByteArray &passphrase) const;

private:
    QStringList command_;
};

} // namespace mrvbook
