/*
 * Writes a nym book's account into the registry row that findAccount picks. A full registry ends
 * the call with outcome Full and nothing changed. A free row is rebuilt from empty: it asks for
 * the secret-key passphrase and, for a UserID without a 0x prefix, whether to look up a key id.
 * The row is stored once before the passphrase-set merge, so cancelling the merge still keeps the
 * account, UserID and book path; only a finished merge stores the sets.
 */
#include "registry_update.h"

#include "text_helpers.h"

namespace morvel {

RegistryUpdateResult updateRegistry(NymRegistry &registry, const RegistryUpdateInput &in,
                                    const RegistryUpdateQuestions &ask)
{
    RegistryUpdateResult result;
    result.userId = in.userId;
    const NymRegistry::Search search = registry.findAccount(in.account);
    if (search.found == NymRegistry::Found::Full) {
        result.outcome = RegistryUpdateResult::Outcome::Full;
        return result;
    }
    const int r = search.row;
    result.row = r;
    RegistryRow row = registry.row(r);
    if (search.found == NymRegistry::Found::Free) {
        result.newRow = true;
        row = {};
        row.cells[0] = in.account;
        const qsizetype blanks = in.userId.indexOf(QStringLiteral("   "));
        row.cells[2] = blanks < 0 ? in.userId : in.userId.left(blanks);
        const QString passphrase = ask.secretPassphrase().value_or(QString());
        row.cells[1] = passphrase;
        row.cells[4] = row.cells[5] = row.cells[6] = QStringLiteral("False");
        // A passphrase of more than 10 characters marks cell 6 True and a shorter or empty one
        // marks cell 4; the other two stay False.
        row.cells[passphrase.size() > 10 ? 6 : 4] = QStringLiteral("True");
        if (!in.userId.left(2).toLower().startsWith(QLatin1String("0x")) && ask.findKeyId()) {
            const QString key = LeftOf(ask.pickKey(in.account), QStringLiteral(" "));
            if (!key.isEmpty()) {
                row.cells[2] = key;
                result.userId = key;
            }
        }
        // A free row is always the first empty one, so the rows after it
        // hold no account to end the registry with.
    }
    if (!result.userId.trimmed().isEmpty() && result.userId.toLower() != row.cells[2].toLower() &&
        ask.replaceUserId(result.userId, row.cells[2], in.account))
        row.cells[2] = result.userId;
    row.cells[3] = in.bookPath;
    registry.setRow(r, row);

    const std::optional<MergedSets> merged = mergePriorSets(row.sets[0], row.sets[1], in.newSet, ask.sets);
    if (!merged) {
        result.setsCancelled = true;
        return result;
    }
    row.sets = {merged->current, merged->prior};
    registry.setRow(r, row);
    return result;
}

} // namespace morvel
