// Runs gpg with an argument vector: the passphrase goes over a pipe whose
// read end only gpg inherits (--passphrase-fd), status lines come back on stderr, and the data gpg writes to
// stdout goes to a sink (an output file kept back until success, our stdout,
// or memory).
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace morvel::pgp {

struct GpgResult {
    bool started = false;
    int exitCode = -1;
    QStringList status;   // "[GNUPG:] " lines without the prefix
    QStringList messages; // gpg's own stderr lines
    QByteArray output;    // stdout when no sink was given

    bool hasStatus(const QString &keyword) const;
    QString statusArgs(const QString &keyword) const; // the first such line's arguments
};

struct GpgRun {
    QStringList args;
    std::optional<QByteArray> passphrase;
    bool forwardStdin = false;       // filter mode: gpg reads our stdin
    bool interactive = false;        // key generation: gpg talks to the terminal
    std::function<bool(const QByteArray &)> sink; // stdout data; false stops
};

// The environment gpg runs in: ours without the passphrase variables, so
// that neither gpg nor an agent it starts ever holds them.
QProcessEnvironment gpgEnvironment();

GpgResult runGpg(const GpgRun &run);

// Empties the agent's passphrase cache, so a later run with a wrong
// passphrase fails as PGP 2.6 did instead of using a cached one.
void forgetPassphrases(const QString &home);

} // namespace morvel::pgp
