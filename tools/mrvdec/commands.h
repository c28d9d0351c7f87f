// Running the outside programs the PassFile names: the PGP command (one
// decryption a call, the passphrase through an inherited pipe named by
// PGPPASSFD) and the delete and wipe commands. Never through a shell.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace morvel::mrvdec {

struct Command {
    QString program; // full path; empty when it cannot be found
    QStringList args;
};

// A command setting such as "pgp +armorlines=0" or "zapfile /3": the first
// word is the program, looked for in the program folder first (as the
// program's own helpers live there), then on the search path.
Command resolveCommand(const QString &setting, const QString &programDir);

struct PgpOutcome {
    bool ok = false;
    QByteArray plain;
    QString message; // the PGP program's last words on failure, its first on success
};

// Decrypts one armoured block in filter mode. The passphrase travels through
// a pipe on descriptor 3, never in an argument or the environment.
PgpOutcome runPgpDecrypt(const Command &pgp, const QByteArray &armoured, const QByteArray &passphrase);

// Deletes a file with a delete or wipe setting: "del" (any case) removes it
// directly; anything else is run with the file name as its last argument.
// True when the file is gone afterwards.
bool removeWith(const QString &setting, const QString &file, const QString &programDir);

} // namespace morvel::mrvdec
