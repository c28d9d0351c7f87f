// The remailer chain of a book as the worker takes it: each entry's hop
// (its first word), its routing marker and its own options, and the hop's
// address from the known-remailer list.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace mrvbook {

struct Hop {
    QString name;     // the entry's first word
    QString address;  // where mail for this hop goes
    QString routing = QStringLiteral("Anon-To"); // or Remail-To, Remix-To, Encrypt-To
    QStringList options; // option lines for the hop's own block ("Latent-Time: +2:00")
};

// The parts of one chain entry; the address is not looked up yet.
Hop splitChainEntry(const QString &entry);

// A mail address the worker will put in a header or hand to PGP: no blanks,
// control characters, quotes or angle brackets, one "@" with text on both
// sides, and never beginning with "-".
bool isCheckedAddress(const QString &address);

// The address of a hop: a first word with "@" is the address; otherwise the
// list line whose text between "(" and ")" equals the hop (ignoring case)
// gives the text before " (". Empty when there is none.
QString hopAddress(const QString &hop, const QStringList &remailerList);

// The list line that names a hop: by the text between "(" and ")" (ignoring
// case), or for a hop written as an address, by the address before " (".
// Empty when no line names it.
QString remailerListLine(const QString &hop, const QStringList &remailerList);

// Whether a hop's remailer cuts its message at a Cutmarks line, so padding
// below a cut mark never reaches the recipient: only when its list line
// shows the option letter "C". A hop that no line names does not.
bool hopCutsAtCutmarks(const Hop &hop, const QStringList &remailerList);

// The hops of a chain (empty entries skipped), each with its address.
// Null, with a message naming the entry, for an AUTO left in the chain, an
// unknown hop or an option that is no header line.
std::optional<std::vector<Hop>> resolveChain(const QStringList &entries, const QStringList &remailerList,
                                             QString *error);

} // namespace mrvbook
