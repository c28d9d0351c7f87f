// Key commands: view, extract, add, remove, certify and generate. A ring
// named on the command line is the default ring when it names that file;
// another ring file is read through a throwaway GnuPG home (view, extract)
// or used as an extra key ring (add, remove, certify).
#include "key_listing.h"
#include "pgp_files.h"
#include "pgp_session.h"
#include "pgp_text.h"
#include "tool_support.h"

#include <algorithm>
#include <sys/stat.h>

namespace morvel::pgp {

namespace {

// Describes the key ring that a key command works on. It is the session's own home and ring when
// isDefault is set; otherwise it is either a ring file that gpg is pointed at through args, or a
// throwaway home in home. scratch owns that folder, so home is only usable while the Ring lives.
// The unique_ptr makes Ring move-only, and openRing returns it by moving.
struct Ring {
    bool isDefault = true;
    std::string file;              // the file named in messages
    std::string home;              // a throwaway home holding a foreign ring; empty: ours
    std::vector<std::string> args; // gpg arguments that select it
    std::unique_ptr<ScratchFolder> scratch; // for reading a foreign ring
};

// Takes a by value and appends b, so callers can extend a freshly built argument vector in one
// expression.
std::vector<std::string> joined(std::vector<std::string> a, std::initializer_list<std::string> b)
{
    a.insert(a.end(), b);
    return a;
}

bool isKeyboxFile(const std::string &path)
{
    // A keybox file carries "KBXf" at byte 8. A file shorter than 12 bytes, or one that cannot be
    // read, counts as not a keybox.
    const std::optional<std::string> head = readStart(path, 12);
    return head && head->size() >= 12 && head->substr(8, 4) == "KBXf";
}

// Resolves the ring operand; forReading imports a foreign ring into a
// throwaway home so that any ring format can be listed or extracted.
std::optional<Ring> openRing(Session &s, const std::string &operand, bool forReading)
{
    // Resolution order: no operand gives the default ring. An operand whose canonical path is the
    // default ring file also gives the default ring. A missing file fails. Otherwise the ring is
    // foreign.
    Ring ring;
    ring.file = s.defaultRingFile();
    if (operand.empty())
        return ring;
    if (toolsupport::pathExists(operand) && canonicalPath(operand) == canonicalPath(ring.file))
        return ring;
    if (!isFile(operand)) {
        s.fail("Keyring file '" + operand + "' does not exist.\n");
        return std::nullopt;
    }
    ring.isDefault = false;
    ring.file = absolutePath(operand);
    // gpg can use a keybox directly. Writing commands (add, remove, certify) must change the file
    // itself, so they also point gpg at it rather than at a copy.
    if (isKeyboxFile(ring.file) || !forReading) {
        ring.args = {"--no-default-keyring", "--keyring=" + ring.file};
        return ring;
    }
    ring.scratch = std::make_unique<ScratchFolder>("pgpring-");
    if (ring.scratch->path().empty())
        return std::nullopt;
    GpgRun run;
    // Imports the foreign ring into an empty scratch home so that gpg can list it whatever its
    // format. Apart from the PGP 2 note, the import result is not checked: the ring is returned
    // and the listing shows whatever gpg imported.
    run.args = joined(commonGpgArgs(ring.scratch->path(), s.fakedTime), {"--import", "--", ring.file});
    const GpgResult g = runGpg(run);
    if (mentionsPgp2(g))
        s.fail("Keyring '" + ring.file + "' holds old PGP 2.x keys (RSA/IDEA); GnuPG cannot use them.\n");
    ring.home = ring.scratch->path();
    return ring;
}

std::vector<std::string> gpgArgs(const Session &s, const Ring &ring)
{
    // A foreign ring that was read through a scratch home replaces the session home. Keyring
    // arguments come after the common ones.
    std::vector<std::string> a = commonGpgArgs(ring.home.empty() ? s.home : ring.home, s.fakedTime);
    a.insert(a.end(), ring.args.begin(), ring.args.end());
    return a;
}

std::optional<std::vector<ListedKey>> listKeys(Session &s, const Ring &ring, bool sigs)
{
    GpgRun run;
    run.args = joined(gpgArgs(s, ring), {"--with-colons", "--fixed-list-mode", sigs ? "--list-sigs" : "--list-keys"});
    const GpgResult g = runGpg(run);
    // A run that exits non-zero but still printed a listing is parsed anyway. Only no start, or a
    // failure with no output, counts as "cannot list".
    if (!g.started || (g.exitCode != 0 && g.output.empty()))
        return std::nullopt;
    return parseColonListing(g.output);
}

// PGP's user id match: a "0x" key id, or a part of a user id in any case.
bool matches(const ListedKey &k, const std::string &pattern)
{
    if (pattern.empty())
        return true;
    // The "0x" prefix is matched in any case. The rest is compared with the end of the
    // fingerprint, so both "0x89abcdef" and a 16-digit id match a fingerprint ending in 89ABCDEF.
    // A bare "0x" matches nothing.
    if (startsWith(asciiLower(pattern.substr(0, 2)), "0x")) {
        const std::string hex = asciiUpper(pattern.substr(2));
        return !hex.empty() && endsWith(asciiUpper(k.fingerprint), hex);
    }
    return std::any_of(k.userIds.begin(), k.userIds.end(),
                       [&pattern](const ListedUserId &u) { return containsIgnoringCase(u.text, pattern); });
}

std::optional<ListedKey> findKey(Session &s, const Ring &ring, const std::string &userId)
{
    const std::optional<std::vector<ListedKey>> keys = listKeys(s, ring, false);
    // Returns the first match in gpg's listing order. A listing that fails is reported as "not
    // found", like a real miss.
    if (keys)
        for (const ListedKey &k : *keys)
            if (matches(k, userId))
                return k;
    s.fail("Key matching userid '" + userId + "' not found in key ring '" + ring.file + "'.\n");
    return std::nullopt;
}

bool hasSecretKey(const Session &s, const ListedKey &k)
{
    GpgRun run;
    // Queries the session home rather than the ring, and relies on gpg exiting with failure when
    // no secret key matches the fingerprint.
    run.args = joined(s.common(), {"--with-colons", "--list-secret-keys", "--", k.fingerprint});
    return runGpg(run).exitCode == 0;
}

std::string firstUserId(const ListedKey &k)
{
    return k.userIds.empty() ? std::string() : k.userIds.front().text;
}

// "Key for user ID: ..." and the key's size, id and date, as PGP showed
// a key before changing it.
std::string keyDescription(const ListedKey &k)
{
    // For example: "Key for user ID: Ann <a@b>" followed by "1024-bit key, Key ID 89ABCDEF,
    // created " and the creation date.
    return "Key for user ID: " + firstUserId(k) + "\n" + std::to_string(k.bits) + "-bit key, Key ID " + k.keyId
           + ", created " + dayText(k.created) + "\n";
}

int viewKeys(Session &s, const KeyOperands &o, bool sigs)
{
    const std::optional<Ring> ring = openRing(s, o.ring, true);
    if (!ring)
        return exitcode::keyView;
    const std::optional<std::vector<ListedKey>> keys = listKeys(s, *ring, sigs);
    if (!keys) {
        s.fail("Can't open key ring file '" + ring->file + "'\n");
        return exitcode::keyView;
    }
    std::vector<ListedKey> shown;
    // An empty user id operand matches every key, so -kv with only a ring lists the whole ring.
    for (const ListedKey &k : *keys)
        if (matches(k, o.userId))
            shown.push_back(k);
    s.say(formatKeyListing(ring->file, shown, sigs));
    return exitcode::ok;
}

int extractKey(Session &s, const KeyOperands &o)
{
    const std::optional<Ring> ring = openRing(s, o.ring, true);
    if (!ring)
        return exitcode::keyExtract;
    const std::optional<ListedKey> key = findKey(s, *ring, o.userId);
    if (!key)
        return exitcode::keyExtract;
    // In filter mode the path is empty. The Output and the success note then stay off any file, so
    // stdout carries only the exported key.
    const std::string outPath = s.req.filter ? std::string() : extractOutputName(s.req, o.keyFile);
    if (!mayWriteOutput(s, outPath))
        return exitcode::keyExtract;
    Output out(outPath);
    std::string error;
    if (!out.open(error)) {
        s.fail("Cannot create key file '" + outPath + "': " + error + "\n");
        return exitcode::keyExtract;
    }
    GpgRun run;
    run.args = joined(gpgArgs(s, *ring), {"--export"});
    if (s.req.armor)
        run.args.push_back("--armor");
    run.args.insert(run.args.end(), {"--output=-", "--", key->fingerprint});
    run.sink = [&out](std::string_view d) { return out.write(d); };
    const GpgResult g = runGpg(run);
    // Success needs gpg's exit status, an EXPORTED status line (gpg can exit 0 having exported
    // nothing) and the commit of the output. Otherwise the partial file is discarded.
    if (g.exitCode != 0 || !g.hasStatus("EXPORTED") || !out.commit()) {
        out.discard();
        s.showGpgMessages(g);
        return exitcode::keyExtract;
    }
    if (!outPath.empty())
        s.say("Extracting from key ring: '" + ring->file + "', userid \"" + firstUserId(*key)
              + "\".\nKey extracted to file '" + outPath + "'.\n");
    return exitcode::ok;
}

bool certify(Session &s, const Ring &ring, const ListedKey &key)
{
    std::vector<std::string> args = gpgArgs(s, ring);
    if (!s.req.user.empty())
        args.push_back("--local-user=" + s.req.user);
    args.insert(args.end(), {"--quick-sign-key", "--", key.fingerprint});
    std::optional<std::string> passphrase = s.pass.given();
    // Runs at most twice. After one run without a passphrase that reports a missing passphrase,
    // the user is asked once; the passphrase is then set, so the retry branch is not taken again.
    // A refused or empty prompt falls through to the error report.
    for (;;) {
        GpgRun run;
        run.args = args;
        run.passphrase = passphrase;
        // Emptied before each run so that gpg has to check the passphrase given, not one the agent
        // has cached.
        forgetPassphrases(s.home);
        const GpgResult g = runGpg(run);
        if (passphrase)
            forgetPassphrases(s.home);
        if (!passphrase && passphraseMissing(g) && s.interactive()) {
            passphrase = askPassphrase("Enter pass phrase: ", false);
            if (passphrase)
                continue;
        }
        if (g.exitCode == 0)
            return true;
        if (!g.started)
            s.fail(notStartedText(g));
        else if (passphraseBad(g))
            s.fail("Error:  Bad pass phrase.\n");
        else if (passphraseMissing(g))
            s.fail(noPassphraseText(s, g));
        else
            s.showGpgMessages(g);
        return false;
    }
}

int removeKey(Session &s, const KeyOperands &o)
{
    const std::optional<Ring> ring = openRing(s, o.ring, false);
    if (!ring)
        return exitcode::keyRemove;
    const std::optional<ListedKey> key = findKey(s, *ring, o.userId);
    if (!key)
        return exitcode::keyRemove;
    s.say("Removing from key ring: '" + ring->file + "', userid \"" + o.userId + "\".\n");
    s.say(keyDescription(*key));
    // Without +batchmode or +force, the user must confirm on a terminal. With no terminal the
    // command stops with noBatch rather than assuming an answer.
    if (!s.req.batch && !s.req.force) {
        if (!haveTerminal()) {
            s.fail("Removing a key needs +batchmode or +force when there is no terminal to ask.\n");
            return exitcode::noBatch;
        }
        if (!askYesNo("Are you sure you want this key removed (y/N)? "))
            return exitcode::keyRemove;
    }
    std::string command = "--delete-keys";
    // Only the default ring is checked, since hasSecretKey looks in the session home. For a
    // foreign ring, --delete-keys is used as it stands.
    if (ring->isDefault && hasSecretKey(s, *key)) {
        // gpg removes a public key only together with its secret key.
        if (!s.interactive()
            || !askYesNo("Key or user ID is also present in secret keyring.\n"
                         "Do you also want to remove it from the secret keyring (y/N)? ")) {
            s.fail("Key is also in the secret key ring; it was not removed.\n");
            return exitcode::keyRemove;
        }
        command = "--delete-secret-and-public-key";
    }
    GpgRun run;
    run.args = joined(gpgArgs(s, *ring), {command, "--", key->fingerprint});
    const GpgResult g = runGpg(run);
    if (g.exitCode != 0) {
        s.showGpgMessages(g);
        return exitcode::keyRemove;
    }
    s.say("Key removed from key ring.\n");
    return exitcode::ok;
}

int signKey(Session &s, const KeyOperands &o)
{
    const std::optional<Ring> ring = openRing(s, o.ring, false);
    if (!ring)
        return exitcode::keySign;
    const std::optional<ListedKey> key = findKey(s, *ring, o.userId);
    if (!key)
        return exitcode::keySign;
    s.say(keyDescription(*key));
    // The question is skipped both with +force and when the session is not interactive. In the
    // second case the key is certified without asking.
    if (!s.req.force && s.interactive() && !askYesNo("Are you sure you want to sign this key (y/N)? "))
        return exitcode::keySign;
    if (!certify(s, *ring, *key))
        return exitcode::keySign;
    s.say("Key signature certificate added.\n");
    return exitcode::ok;
}

int generateKey(Session &s)
{
    if (!haveTerminal()) {
        s.fail("Key generation is interactive and needs a terminal.\n");
        return exitcode::keyGeneration;
    }
    // Does not use commonGpgArgs: no --batch, --no-tty or --status-fd, so gpg holds its key
    // generation dialogue on the terminal. Only its exit status is judged.
    GpgRun run;
    run.interactive = true;
    if (!s.fakedTime.empty())
        run.args.push_back("--faked-system-time=" + s.fakedTime);
    run.args.insert(run.args.end(), {"--homedir=" + s.home, "--pinentry-mode=loopback", "--full-generate-key"});
    const GpgResult g = runGpg(run);
    return g.exitCode == 0 ? exitcode::ok : exitcode::keyGeneration;
}

} // namespace

int addKeys(Session &s, const std::string &keyFile, const std::string &ringOperand)
{
    // The key file is checked before the ring is opened, so a missing key file is reported as
    // fileNotFound even if the ring operand is also wrong.
    if (!isFile(keyFile)) {
        s.fail("Key file '" + keyFile + "' does not exist.\n");
        return exitcode::fileNotFound;
    }
    const std::optional<Ring> ring = openRing(s, ringOperand, false);
    if (!ring)
        return exitcode::keyAdd;
    s.say("Looking for new keys...\n");
    GpgRun run;
    run.args = joined(gpgArgs(s, *ring), {"--import", "--", keyFile});
    const GpgResult g = runGpg(run);
    std::vector<std::string> fingerprints;
    // Status lines come without their "[GNUPG:] " prefix, so "IMPORT_OK <reason> <fingerprint>"
    // has the fingerprint as its third word. Every key that gpg reports this way is collected.
    for (const std::string &st : g.status)
        if (startsWith(st, "IMPORT_OK "))
            fingerprints.push_back(section(st, ' ', 2, 2));
    if (mentionsPgp2(g))
        s.fail("'" + keyFile + "' holds old PGP 2.x keys (RSA/IDEA); GnuPG cannot use them.\n");
    // Reports "no keys" both when gpg gave no import summary and when it named no key at all.
    if (!g.hasStatus("IMPORT_RES") || fingerprints.empty()) {
        s.showGpgMessages(g);
        s.fail("No keys found in '" + keyFile + "'.\n");
        return exitcode::keyAdd;
    }
    const std::vector<std::string> counts = split(g.statusArgs("IMPORT_RES"), ' ');
    // The third number of IMPORT_RES is the count of imported keys. If gpg printed fewer than
    // three numbers, the count is read from an empty string.
    s.say("Keyfile contains:\n" + padded(toInt(counts.size() > 2 ? counts[2] : ""), 4) + " new key(s)\n");

    if (!s.req.user.empty()) {
        // Certifying asks for each key, as PGP 2.6 did; never without asking.
        if (!s.interactive()) {
            s.say("Keys not certified: no terminal to ask.\n");
        } else {
            const std::optional<std::vector<ListedKey>> keys = listKeys(s, *ring, false);
            // Lists the ring again after the import, and offers to certify only keys whose
            // fingerprint is among those just reported. The certify outcome is not checked here,
            // and a failed listing offers nothing.
            for (const ListedKey &k : keys.value_or(std::vector<ListedKey>{})) {
                if (std::find(fingerprints.begin(), fingerprints.end(), k.fingerprint) == fingerprints.end())
                    continue;
                if (askYesNo("Do you want to certify the key of \"" + firstUserId(k) + "\" yourself (y/N)? "))
                    certify(s, *ring, k);
            }
        }
    }
    return exitcode::ok;
}

int keyOperation(Session &s)
{
    // Handled first because key generation takes no operands, which keyOperands would reject.
    if (s.req.action == Action::KeyGenerate)
        return generateKey(s);
    // The file test decides whether a lone -kv operand is a ring or a user id.
    const std::optional<KeyOperands> o = keyOperands(s.req, [](const std::string &p) { return isFile(p); });
    if (!o) {
        s.fail("Wrong number of arguments for this key command.\n");
        return exitcode::badArgument;
    }
    switch (s.req.action) {
    case Action::KeyView: return viewKeys(s, *o, false);
    case Action::KeyViewSigs: return viewKeys(s, *o, true);
    case Action::KeyExtract: return extractKey(s, *o);
    case Action::KeyAdd: return addKeys(s, o->keyFile, o->ring);
    case Action::KeyRemove: return removeKey(s, *o);
    case Action::KeySign: return signKey(s, *o);
    // Only reached by an action that keyOperands accepted but this switch does not handle, such as
    // Default.
    default: return exitcode::badArgument;
    }
}

} // namespace morvel::pgp
