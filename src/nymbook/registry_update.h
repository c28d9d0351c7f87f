// Recording a nym book's account in the registry: a new row when the
// account is not there yet (asking for the secret-key passphrase and the
// KeyID), the UserID and the book's path, and the book's passphrase set as
// the account's current set, with older sets kept or dropped by the user.
#pragma once

#include "nym_registry.h"
#include "passphrase_sets.h"

#include <functional>
#include <optional>

namespace morvel {

struct RegistryUpdateQuestions {
    // The secret-key passphrase for a new row; nullopt on Cancel.
    std::function<std::optional<QString>()> secretPassphrase;
    // "Find KeyID now?": true on Yes.
    std::function<bool()> findKeyId;
    // The key chooser's text for the account (the key id is its first word).
    std::function<QString(const QString &account)> pickKey;
    // Store the book's UserID instead of the registry's? true on Yes.
    std::function<bool(const QString &userId, const QString &registryId, const QString &account)> replaceUserId;
    PriorSetQuestions sets;
};

struct RegistryUpdateInput {
    QString account;  // the book's cboFrom text, as typed
    QString userId;   // txtUserID
    QString bookPath; // the book's file
    QString newSet;   // the book's passphrase set with its header
};

struct RegistryUpdateResult {
    enum class Outcome { Updated, Full } outcome = Outcome::Updated;
    int row = -1;
    bool newRow = false;
    bool setsCancelled = false;
    QString userId; // the book's UserID afterwards (a picked KeyID replaces it)
};

// Does the update on the registry; the account must not be empty.
RegistryUpdateResult updateRegistry(NymRegistry &registry, const RegistryUpdateInput &in,
                                    const RegistryUpdateQuestions &ask);

} // namespace morvel
