// The PGP menus' table (see pgp_menu.h).
#include "pgp_menu.h"

namespace morvel {

namespace {
// Builds 12 entries per menu, 24 in all: Add Key, Decrypt to two targets, and three operations to
// three targets each.
QList<PgpMenuEntry> buildEntries()
{
    QList<PgpMenuEntry> entries;
    const QString clip = QStringLiteral("PGP &Clipboard");
    const QString file = QStringLiteral("PGP &File");
    for (int source : {0, 1}) {
        const QString menu = source == 0 ? clip : file;
        // Add Key has no submenu and sits on the menu itself; its target stays 0.
        entries.append({menu, {}, QStringLiteral("Add &Key To Keyring"), 4, source, 0});
        entries.append({menu, QStringLiteral("&Decrypt"), QStringLiteral("To &Clipboard"), 0, source, 0});
        // Decrypt offers only targets 0 and 1, never a binary file.
        entries.append({menu, QStringLiteral("&Decrypt"), QStringLiteral("To &File"), 0, source, 1});
        // The clipboard menu says "Sign and Encrypt", the file menu "Encrypt
        // and Sign": the same operation.
        const struct {
            const char *submenu;
            int op;
        } outputs[] = {{"&Encrypt", 1}, {"&Sign", 2}, {source == 0 ? "Sign &and Encrypt" : "Encrypt &and Sign", 3}};
        for (const auto &o : outputs) {
            const char *targets[] = {"To &Clipboard", "To &ASCII File", "To &Binary File"};
            for (int t = 0; t < 3; ++t)
                entries.append({menu, QLatin1String(o.submenu), QLatin1String(targets[t]), o.op, source, t});
        }
    }
    return entries;
}
} // namespace

const QList<PgpMenuEntry> &pgpMenuEntries()
{
    // Built on the first call only; later calls return the same list.
    static const QList<PgpMenuEntry> entries = buildEntries();
    return entries;
}

} // namespace morvel
