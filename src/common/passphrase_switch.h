// The PGP switch that carries a passphrase in a DOS session's argument
// string. The string travels on the launcher's standard input, and the
// worker takes the switch out and hands the passphrase to PGP through a
// pipe (PGPPASSFD), so it never reaches a command line.
#pragma once

#include <QString>

namespace morvel {

// -z"passphrase", with an inner double quote doubled so that the worker
// reads the passphrase back whole.
QString passphraseSwitch(const QString &passphrase);

} // namespace morvel
