/*
 * Keeps the run's one SharedState behind a function-local static pointer. shared() returns that
 * same object until resetSharedState() replaces it with a freshly built one, so no caller may hold
 * a reference across a reset. clearProfileState empties the profile parts, and putDefaults then
 * fills the settings and options that a profile may override.
 */
#include "shared_state.h"

#include <memory>

namespace morvel {

namespace {
std::unique_ptr<SharedState> &instance()
{
    // The object is made on the first call, so it exists before any window touches it, whatever
    // the order of static initialisation.
    static std::unique_ptr<SharedState> state = std::make_unique<SharedState>();
    return state;
}

// This is the generic case: each element is set to its value-initialised form, such as an empty
// string, zero or false.
template <class A>
void clearAll(A &array)
{
    for (auto &v : array)
        v = {};
}

// Overload resolution picks this one over the generic template for a Table, because it is more
// specialised; each row is filled with T{}.
template <class T, std::size_t R, std::size_t F>
void clearAll(Table<T, R, F> &table)
{
    for (auto &row : table)
        row.fill(T{});
}
} // namespace

SharedState &shared()
{
    return *instance();
}

void resetSharedState()
{
    // The whole object is replaced, so even fields that clearProfileState leaves alone go back to
    // their initial values.
    instance() = std::make_unique<SharedState>();
}

void putDefaults(DefaultsFor when)
{
    SharedState &s = shared();
    s.Settings[SetBooksFolder] = s.ProgramDir + QStringLiteral("/Books");
    s.Settings[SetNymBooksFolder] = s.ProgramDir + QStringLiteral("/NymBooks");
    s.Settings[SetWorkPath] = s.ProgramDir;
    s.Settings[SetWipeCommand] = DefaultWipeCommand;
    s.Settings[SetPGPCommand] = QStringLiteral("pgp +armorlines=0");
    s.Settings[SetUpdateURL] = DefaultUpdateURL;
    s.Settings[SetMixmasterPath].clear();
    s.Settings[SetQueueFolder] = s.ProgramDir + QStringLiteral("/Queue");
    s.IntSettings[0] = 1;
    s.AddressList[0] = AddressListEnd;
    s.Options[20] = QStringLiteral("Arial");
    s.Options[21] = QStringLiteral("10");
    s.Options[22] = QStringLiteral("False");
    s.Options[23] = QStringLiteral("False");
    // Only Options[24] depends on when; every other default is the same for both calls.
    s.Options[24] = when == DefaultsFor::StartUp ? QStringLiteral("0") : QStringLiteral("-2147483640");
    s.Options[25] = QStringLiteral(">");
}

void clearProfileState()
{
    SharedState &s = shared();
    clearAll(s.Settings);
    clearAll(s.IntSettings);
    clearAll(s.Options);
    clearAll(s.NymOptions);
    clearAll(s.NymTable);
    clearAll(s.NymConvPass);
    clearAll(s.AddressList);
    clearAll(s.Aliases);
    clearAll(s.RetText);
    clearAll(s.RetCheck);
    clearAll(s.POPAccounts);
    clearAll(s.SMTPServers);
    // KeyLines is a dynamic list, so it is emptied rather than value-filled, and its count is
    // zeroed with it.
    s.KeyLines.clear();
    s.KeyLineCount = 0;
    s.KeyRingName.clear();
}

} // namespace morvel
