// Passphrase sets: the conventional passphrases of a nym book's active reply
// blocks, grouped per block from the last hop back to the first, as the
// decryptor peels the layers; and the merge that keeps older sets until the
// user drops them.
#pragma once

#include "nym_book.h"
#include "shared_state.h"

#include <QString>
#include <functional>
#include <optional>

namespace morvel {

inline const QString EncryptKeyOption = QStringLiteral("     ;Encrypt-Key: ");

struct PassphraseSet {
    QString text;
    int passphrases = 0;
    int activeBlocks = 0;
    // "N passphrases in M reply blocks"
    QString statusText() const;
};

// The set header's line: "---block = <account> (<book file name>) <date> <time>".
QString passphraseSetHeader(const QString &account, const QString &bookPath);

// With a header: the header, each further block after "---block", and a
// last "---endblock" line; without: each block's lines then an empty line.
// Every line ends with CR LF; empty when no active block has a passphrase.
PassphraseSet buildPassphraseSet(const BlockFieldTable &fields, const BlockChainTable &chains, bool withHeader,
                                 const QString &header);

// The questions of the merge, answered with the MsgBox result codes.
struct PriorSetQuestions {
    // Yes (drop), No (keep) or Cancel, for the set whose header is given.
    std::function<int(const QString &header)> removeSet;
    // OK (the set runs to the end of the text) or Cancel.
    std::function<int()> endNotFound;
};

struct MergedSets {
    QString current;
    QString prior;
};

// Offers every set of the current column (unless it equals newSet but for
// the header) and then of the prior column for removal; kept sets become
// prior sets. nullopt when the user cancelled: both columns stay.
std::optional<MergedSets> mergePriorSets(const QString &current, const QString &prior, const QString &newSet,
                                         const PriorSetQuestions &ask);

} // namespace morvel
