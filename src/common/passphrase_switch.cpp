// The passphrase switch of PGP command lines (see passphrase_switch.h).
#include "passphrase_switch.h"

namespace morvel {

QString passphraseSwitch(const QString &passphrase)
{
    QString inner = passphrase;
    inner.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("-z\"") + inner + u'"';
}

} // namespace morvel
