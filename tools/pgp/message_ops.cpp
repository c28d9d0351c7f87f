// Encrypting, signing, conventional encryption, armour alone, and the
// default action on a file: decrypt or verify it, or add the keys it holds.
#include "pgp_dates.h"
#include "pgp_files.h"
#include "pgp_session.h"
#include "pgp_text.h"

namespace morvel::pgp {

namespace {

bool looksLikeKeys(const std::string &head)
{
    // Armour: a public key block counts only when no message or signed-message marker appears
    // before it. A key block quoted after such a marker stays a message.
    const size_t keys = head.find("-----BEGIN PGP PUBLIC KEY BLOCK-----");
    if (keys != std::string::npos) {
        const size_t msg = head.find("-----BEGIN PGP MESSAGE");
        const size_t signedMsg = head.find("-----BEGIN PGP SIGNED MESSAGE");
        return (msg == std::string::npos || msg > keys) && (signedMsg == std::string::npos || signedMsg > keys);
    }
    if (head.empty())
        return false;
    // Binary: a public key packet first (old format tag 6, or new format).
    const unsigned char c = static_cast<unsigned char>(head[0]);
    // An OpenPGP packet header byte always has bit 7 set. With bit 6 also set (new format), the
    // tag is the low six bits; otherwise (old format), it is bits 5 to 2. For example, 0x99 is an
    // old-format header with tag (0x99 >> 2) & 0x0F = 6, and 0xC6 is a new-format header with tag
    // 6.
    return (c & 0xC0) == 0xC0 ? (c & 0x3F) == 6 : (c & 0x80) && ((c >> 2) & 0x0F) == 6;
}

// Runs gpg, asking the terminal for a passphrase and trying again when gpg
// needed one that was not handed over. secretKey: the operation may unlock
// a secret key (signing, decrypting), so the agent's cache is emptied
// around it; encryption to public keys, armour and conventional encryption
// (no symmetric cache) leave nothing there and start no extra program.
GpgResult runWithPassphrase(Session &s, const std::vector<std::string> &args, Output &out, bool forwardStdin,
                            std::optional<std::string> passphrase, bool secretKey)
{
    for (;;) {
        std::string error;
        // The output is reopened on every pass, because a retry discards what the first run wrote.
        // If it cannot be opened, a default result with started false is returned.
        if (!out.open(error)) {
            s.fail("Cannot create output file '" + out.path() + "': " + error + "\n");
            return {};
        }
        GpgRun run;
        run.args = s.common();
        run.args.insert(run.args.end(), args.begin(), args.end());
        run.passphrase = passphrase;
        run.forwardStdin = forwardStdin;
        run.sink = [&out](std::string_view d) { return out.write(d); };
        // The agent must not answer from its cache: PGP 2.6 checked the
        // passphrase every time, and a wrong one has to fail. Emptied
        // before (a run stopped midway may have left a key unlocked) and
        // after, so no unlocked key outlives the operation.
        if (secretKey)
            forgetPassphrases(s.home);
        GpgResult r = runGpg(run);
        if (secretKey && passphrase)
            forgetPassphrases(s.home);
        // A retry happens only when no passphrase was handed over. With stdin forwarded, the first
        // run has already read the data, so a second run would have nothing to process.
        if (!passphrase && passphraseMissing(r) && !forwardStdin && s.interactive()) {
            out.discard();
            s.say("You need a pass phrase to unlock your secret key.\n");
            passphrase = askPassphrase("Enter pass phrase: ", false);
            if (passphrase)
                continue;
        }
        return r;
    }
}

// After the keyword, VALIDSIG carries the fingerprint, the date and then the timestamp, so the
// third word (index 2) is the timestamp.
std::string signatureTime(const GpgResult &r)
{
    // VALIDSIG <fpr> <date> <timestamp> ...
    return signatureTimeText(section(r.statusArgs("VALIDSIG"), ' ', 2, 2));
}

// The user id of a status line "<keyword> <key id> <user id>".
std::string statusUserId(const GpgResult &g, std::string_view keyword)
{
    // Takes everything from the second word on, so a user id that contains spaces is kept whole.
    return section(g.statusArgs(keyword), ' ', 1);
}

} // namespace

int messageOperation(Session &s)
{
    const Request &r = s.req;
    // In filter mode the input is empty, and gpg receives no file operand, so it reads the
    // forwarded stdin.
    const std::string input = r.filter || r.operands.empty() ? std::string() : r.operands[0];
    if (!r.filter && !isFile(input)) {
        s.fail("File '" + input + "' does not exist.\n");
        return exitcode::fileNotFound;
    }
    const std::string outPath = r.filter ? std::string() : messageOutputName(r, input);
    if (!mayWriteOutput(s, outPath))
        return exitcode::invalidFile;

    const bool conventional = r.action == Action::Conventional || r.action == Action::ConventionalSign;
    std::optional<std::string> passphrase = s.pass.given();
    // Conventional encryption cannot continue without a passphrase. With no terminal it stops with
    // noBatch; otherwise it asks. A nullopt answer covers both a confirmation that did not match
    // and an empty entry.
    if (conventional && !passphrase) {
        if (!s.interactive()) {
            s.fail("You need a pass phrase to encrypt the file.\n");
            return exitcode::noBatch;
        }
        s.say("You need a pass phrase to encrypt the file.\n");
        passphrase = askPassphrase("Enter pass phrase: ", true);
        if (!passphrase) {
            s.fail("Error:  Pass phrases were different, or none was entered.\n");
            return exitcode::conventional;
        }
    }

    const bool signing = r.action == Action::Sign || r.action == Action::EncryptSign
                         || r.action == Action::ConventionalSign;
    Output out(outPath);
    // Only signing can unlock a secret key, so only signing empties the agent cache around the
    // run.
    const GpgResult g = runWithPassphrase(s, messageGpgArgs(r, input), out, r.filter, passphrase, signing);
    // gpg reports no status line for a message that is only stored.
    const bool armorOnly = r.action == Action::Armor;
    // Each action must leave its own status line: END_ENCRYPTION when encrypting, SIG_CREATED when
    // signing. Armour alone has no status line, so it relies on the exit status alone.
    const bool ok = g.started && g.exitCode == 0
                    && (g.hasStatus("END_ENCRYPTION") || g.hasStatus("SIG_CREATED") || armorOnly);
    if (!ok || !out.commit()) {
        out.discard();
        if (!g.started)
            s.fail(notStartedText(g));
        else if (passphraseBad(g))
            s.fail("Error:  Bad pass phrase.\n");
        else if (passphraseMissing(g))
            s.fail(noPassphraseText(s, g));
        else if (g.hasStatus("INV_RECP")) {
            s.fail("Key matching userid '" + statusUserId(g, "INV_RECP") + "' not found in key ring.\n");
            return exitcode::noSuchKey;
        } else if (g.hasStatus("INV_SGNR")) {
            s.fail("Secret key for userid '" + statusUserId(g, "INV_SGNR") + "' not found.\n");
            return exitcode::noSuchKey;
        } else
            s.showGpgMessages(g);
        if (mentionsPgp2(g))
            s.fail("This is an old PGP 2.x key (RSA/IDEA); GnuPG cannot use it.\n");
        if (armorOnly)
            return exitcode::invalidFile;
        // Traced by action: Sign gives signature; EncryptSign and Encrypt give encrypt;
        // ConventionalSign and Conventional give conventional.
        return signing && !conventional && r.action != Action::EncryptSign ? exitcode::signature
               : conventional                                            ? exitcode::conventional
                                                                         : exitcode::encrypt;
    }

    if (!r.filter) {
        // This is the same condition under which messageGpgArgs chooses --clearsign, so the label
        // matches the kind of file written.
        const bool clear = r.action == Action::Sign && r.clearsig && r.armor && r.text;
        if (clear)
            s.say("Clear signature file: " + outPath + "\n");
        else if (r.armor)
            s.say("Transport armor file: " + outPath + "\n");
        else if (r.action == Action::Sign)
            s.say("Signature file: " + outPath + "\n");
        else
            s.say("Ciphertext file: " + outPath + "\n");
        // Wiping happens only after the output has been committed, so the input is never lost when
        // encryption fails.
        if (r.wipe) {
            if (!wipeFile(input)) {
                s.fail("Error: could not wipe '" + input + "'.\n");
                return exitcode::invalidFile;
            }
            s.say("File " + input + " wiped and deleted.\n");
        }
    }
    return exitcode::ok;
}

int defaultOperation(Session &s)
{
    const Request &r = s.req;
    const std::string input = r.filter || r.operands.empty() ? std::string() : r.operands[0];
    if (!r.filter) {
        // Reads up to 64 KiB to classify the file. A file that cannot be read is reported as
        // missing, like one that does not exist.
        const std::optional<std::string> head = isFile(input) ? readStart(input, 65536) : std::nullopt;
        if (!head) {
            s.fail("File '" + input + "' does not exist.\n");
            return exitcode::fileNotFound;
        }
        // A file holding keys is added to a ring instead of being decrypted. The second operand,
        // if any, names that ring.
        if (looksLikeKeys(*head))
            return addKeys(s, input, r.operands.size() > 1 ? r.operands[1] : std::string());
    }

    const std::string outPath = r.filter ? std::string() : decryptOutputName(r, input);
    // decryptOutputName returns empty for an input without an extension and no -o, so the user has
    // to name the output.
    if (!r.filter && outPath.empty()) {
        s.fail("Cannot name the output of '" + input + "'; give one with -o.\n");
        return exitcode::badArgument;
    }
    if (!r.filter && sameFile(outPath, input)) {
        s.fail("Output file '" + outPath + "' would replace the input.\n");
        return exitcode::invalidFile;
    }
    if (!mayWriteOutput(s, outPath))
        return exitcode::invalidFile;

    Output out(outPath);
    // Decryption may always need a secret key, so the agent cache is emptied around it.
    const GpgResult g = runWithPassphrase(s, decryptGpgArgs(input), out, r.filter, s.pass.given(), true);
    const bool badSig = g.hasStatus("BADSIG");
    // gpg exits with failure when a signature cannot be checked for lack of the public key. An
    // ERRSIG run is therefore accepted, and the plaintext is kept with a warning. A bad signature
    // or a failed decryption always discards the output.
    const bool ok = g.started && g.hasStatus("PLAINTEXT") && !g.hasStatus("DECRYPTION_FAILED") && !badSig
                    && (g.exitCode == 0 || g.hasStatus("ERRSIG"));
    if (!ok || !out.commit()) {
        out.discard();
        if (!g.started) {
            s.fail(notStartedText(g));
        } else if (badSig) {
            s.fail("WARNING: Bad signature, doesn't match file contents!\n");
            s.fail("Bad signature from user \"" + statusUserId(g, "BADSIG") + "\".\n");
            return exitcode::signatureCheck;
        } else if (passphraseBad(g)) {
            s.fail("Error:  Bad pass phrase.\n");
        } else if (passphraseMissing(g)) {
            s.fail(noPassphraseText(s, g));
        } else if (g.hasStatus("NO_SECKEY")) {
            s.fail("This message can only be read by:\n");
            for (const std::string &st : g.status)
                if (startsWith(st, "ENC_TO "))
                    s.fail("  keyID: " + lastEight(section(st, ' ', 1, 1)) + "\n");
            s.fail("You do not have the secret key needed to decrypt this file.\n");
            return exitcode::noSuchKey;
        } else {
            s.showGpgMessages(g);
            s.fail("Error: " + (r.filter ? std::string("the standard input") : "'" + input + "'") +
                   " is not a PGP file that can be read.\n");
        }
        if (mentionsPgp2(g))
            s.fail("This message or key is from PGP 2.x (RSA/IDEA); GnuPG cannot use it.\n");
        return exitcode::decrypt;
    }

    if (g.hasStatus("GOODSIG")) {
        s.say("Good signature from user \"" + statusUserId(g, "GOODSIG") + "\".\n");
        s.say("Signature made " + signatureTime(g) + "\n");
    } else if (g.hasStatus("ERRSIG")) {
        // ERRSIG's first argument is the key id of the signer whose key is missing.
        s.say("Key matching expected Key ID " + lastEight(section(g.statusArgs("ERRSIG"), ' ', 0, 0))
              + " not found in file '" + s.defaultRingFile() + "'.\n");
        s.say("WARNING: Can't find the right public key-- can't check signature integrity.\n");
    }
    if (!r.filter)
        s.say("Plaintext filename: " + outPath + "\n");
    return exitcode::ok;
}

} // namespace morvel::pgp
