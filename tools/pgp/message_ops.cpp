// Encrypting, signing, conventional encryption, armour alone, and the
// default action on a file: decrypt or verify it, or add the keys it holds.
#include "pgp_session.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace morvel::pgp {

namespace {

bool looksLikeKeys(const QByteArray &head)
{
    const qsizetype keys = head.indexOf("-----BEGIN PGP PUBLIC KEY BLOCK-----");
    if (keys >= 0) {
        const qsizetype msg = head.indexOf("-----BEGIN PGP MESSAGE");
        const qsizetype signedMsg = head.indexOf("-----BEGIN PGP SIGNED MESSAGE");
        return (msg < 0 || msg > keys) && (signedMsg < 0 || signedMsg > keys);
    }
    if (head.isEmpty())
        return false;
    // Binary: a public key packet first (old format tag 6, or new format).
    const unsigned char c = static_cast<unsigned char>(head[0]);
    return (c & 0xC0) == 0xC0 ? (c & 0x3F) == 6 : (c & 0x80) && ((c >> 2) & 0x0F) == 6;
}

// Runs gpg, asking the terminal for a passphrase and trying again when gpg
// needed one that was not handed over. secretKey: the operation may unlock
// a secret key (signing, decrypting), so the agent's cache is emptied
// around it; encryption to public keys, armour and conventional encryption
// (no symmetric cache) leave nothing there and start no extra program.
GpgResult runWithPassphrase(Session &s, const QStringList &args, Output &out, bool forwardStdin,
                            std::optional<QByteArray> passphrase, bool secretKey)
{
    for (;;) {
        QString error;
        if (!out.open(&error)) {
            s.fail(QStringLiteral("Cannot create output file '%1': %2\n").arg(out.path(), error));
            return {};
        }
        GpgRun run;
        run.args = s.common() + args;
        run.passphrase = passphrase;
        run.forwardStdin = forwardStdin;
        run.sink = [&out](const QByteArray &d) { return out.write(d); };
        // The agent must not answer from its cache: PGP 2.6 checked the
        // passphrase every time, and a wrong one has to fail. Emptied
        // before (a run stopped midway may have left a key unlocked) and
        // after, so no unlocked key outlives the operation.
        if (secretKey)
            forgetPassphrases(s.home);
        GpgResult r = runGpg(run);
        if (secretKey && passphrase)
            forgetPassphrases(s.home);
        if (!passphrase && passphraseMissing(r) && !forwardStdin && s.interactive()) {
            out.discard();
            s.say(QStringLiteral("You need a pass phrase to unlock your secret key.\n"));
            passphrase = askPassphrase(QStringLiteral("Enter pass phrase: "), false);
            if (passphrase)
                continue;
        }
        return r;
    }
}

QString signatureTime(const GpgResult &r)
{
    // VALIDSIG <fpr> <date> <timestamp> ...
    const QStringList v = r.statusArgs(QStringLiteral("VALIDSIG")).split(u' ');
    const QString stamp = v.value(2);
    const QDateTime t = stamp.contains(u'T')
                            ? QDateTime::fromString(stamp, QStringLiteral("yyyyMMddTHHmmss"))
                            : QDateTime::fromSecsSinceEpoch(stamp.toLongLong(), QTimeZone::utc());
    return t.toString(QStringLiteral("yyyy/MM/dd HH:mm")) + QStringLiteral(" GMT");
}

} // namespace

int messageOperation(Session &s)
{
    const Request &r = s.req;
    const QString input = r.filter ? QString() : r.operands.value(0);
    if (!r.filter && !QFileInfo(input).isFile()) {
        s.fail(QStringLiteral("File '%1' does not exist.\n").arg(input));
        return exitcode::fileNotFound;
    }
    const QString outPath = r.filter ? QString() : messageOutputName(r, input);
    if (!mayWriteOutput(s, outPath))
        return exitcode::invalidFile;

    const bool conventional = r.action == Action::Conventional || r.action == Action::ConventionalSign;
    std::optional<QByteArray> passphrase = s.pass.given();
    if (conventional && !passphrase) {
        if (!s.interactive()) {
            s.fail(QStringLiteral("You need a pass phrase to encrypt the file.\n"));
            return exitcode::noBatch;
        }
        s.say(QStringLiteral("You need a pass phrase to encrypt the file.\n"));
        passphrase = askPassphrase(QStringLiteral("Enter pass phrase: "), true);
        if (!passphrase) {
            s.fail(QStringLiteral("Error:  Pass phrases were different, or none was entered.\n"));
            return exitcode::conventional;
        }
    }

    const bool signing = r.action == Action::Sign || r.action == Action::EncryptSign
                         || r.action == Action::ConventionalSign;
    Output out(outPath);
    const GpgResult g = runWithPassphrase(s, messageGpgArgs(r, input), out, r.filter, passphrase, signing);
    // gpg reports no status line for a message that is only stored.
    const bool armorOnly = r.action == Action::Armor;
    const bool ok = g.started && g.exitCode == 0
                    && (g.hasStatus(QStringLiteral("END_ENCRYPTION")) || g.hasStatus(QStringLiteral("SIG_CREATED"))
                        || armorOnly);
    if (!ok || !out.commit()) {
        out.discard();
        if (!g.started)
            s.fail(QStringLiteral("Error: gpg could not be started.\n"));
        else if (passphraseBad(g))
            s.fail(QStringLiteral("Error:  Bad pass phrase.\n"));
        else if (passphraseMissing(g))
            s.fail(QStringLiteral("Error:  No pass phrase given.\n"));
        else if (g.hasStatus(QStringLiteral("INV_RECP"))) {
            s.fail(QStringLiteral("Key matching userid '%1' not found in key ring.\n")
                       .arg(g.statusArgs(QStringLiteral("INV_RECP")).section(u' ', 1)));
            return exitcode::noSuchKey;
        } else if (g.hasStatus(QStringLiteral("INV_SGNR"))) {
            s.fail(QStringLiteral("Secret key for userid '%1' not found.\n")
                       .arg(g.statusArgs(QStringLiteral("INV_SGNR")).section(u' ', 1)));
            return exitcode::noSuchKey;
        } else
            s.showGpgMessages(g);
        if (mentionsPgp2(g))
            s.fail(QStringLiteral("This is an old PGP 2.x key (RSA/IDEA); GnuPG cannot use it.\n"));
        if (armorOnly)
            return exitcode::invalidFile;
        return signing && !conventional && r.action != Action::EncryptSign ? exitcode::signature
               : conventional                                            ? exitcode::conventional
                                                                         : exitcode::encrypt;
    }

    if (!r.filter) {
        const bool clear = r.action == Action::Sign && r.clearsig && r.armor && r.text;
        if (clear)
            s.say(QStringLiteral("Clear signature file: %1\n").arg(outPath));
        else if (r.armor)
            s.say(QStringLiteral("Transport armor file: %1\n").arg(outPath));
        else if (r.action == Action::Sign)
            s.say(QStringLiteral("Signature file: %1\n").arg(outPath));
        else
            s.say(QStringLiteral("Ciphertext file: %1\n").arg(outPath));
        if (r.wipe) {
            if (!wipeFile(input)) {
                s.fail(QStringLiteral("Error: could not wipe '%1'.\n").arg(input));
                return exitcode::invalidFile;
            }
            s.say(QStringLiteral("File %1 wiped and deleted.\n").arg(input));
        }
    }
    return exitcode::ok;
}

int defaultOperation(Session &s)
{
    const Request &r = s.req;
    const QString input = r.filter ? QString() : r.operands.value(0);
    if (!r.filter) {
        QFile f(input);
        if (!QFileInfo(input).isFile() || !f.open(QIODevice::ReadOnly)) {
            s.fail(QStringLiteral("File '%1' does not exist.\n").arg(input));
            return exitcode::fileNotFound;
        }
        if (looksLikeKeys(f.read(65536)))
            return addKeys(s, input, r.operands.value(1));
    }

    const QString outPath = r.filter ? QString() : decryptOutputName(r, input);
    if (!r.filter && outPath.isEmpty()) {
        s.fail(QStringLiteral("Cannot name the output of '%1'; give one with -o.\n").arg(input));
        return exitcode::badArgument;
    }
    if (!r.filter && QFileInfo(outPath) == QFileInfo(input)) {
        s.fail(QStringLiteral("Output file '%1' would replace the input.\n").arg(outPath));
        return exitcode::invalidFile;
    }
    if (!mayWriteOutput(s, outPath))
        return exitcode::invalidFile;

    Output out(outPath);
    const GpgResult g = runWithPassphrase(s, decryptGpgArgs(input), out, r.filter, s.pass.given(), true);
    const bool badSig = g.hasStatus(QStringLiteral("BADSIG"));
    const bool ok = g.started && g.hasStatus(QStringLiteral("PLAINTEXT"))
                    && !g.hasStatus(QStringLiteral("DECRYPTION_FAILED")) && !badSig
                    && (g.exitCode == 0 || g.hasStatus(QStringLiteral("ERRSIG")));
    if (!ok || !out.commit()) {
        out.discard();
        if (!g.started) {
            s.fail(QStringLiteral("Error: gpg could not be started.\n"));
        } else if (badSig) {
            s.fail(QStringLiteral("WARNING: Bad signature, doesn't match file contents!\n"));
            s.fail(QStringLiteral("Bad signature from user \"%1\".\n")
                       .arg(g.statusArgs(QStringLiteral("BADSIG")).section(u' ', 1)));
            return exitcode::signatureCheck;
        } else if (passphraseBad(g)) {
            s.fail(QStringLiteral("Error:  Bad pass phrase.\n"));
        } else if (passphraseMissing(g)) {
            s.fail(QStringLiteral("Error:  No pass phrase given.\n"));
        } else if (g.hasStatus(QStringLiteral("NO_SECKEY"))) {
            s.fail(QStringLiteral("This message can only be read by:\n"));
            for (const QString &st : g.status)
                if (st.startsWith(QStringLiteral("ENC_TO ")))
                    s.fail(QStringLiteral("  keyID: %1\n").arg(st.section(u' ', 1, 1).right(8)));
            s.fail(QStringLiteral("You do not have the secret key needed to decrypt this file.\n"));
            return exitcode::noSuchKey;
        } else {
            s.showGpgMessages(g);
            s.fail(QStringLiteral("Error: '%1' is not a PGP file that can be read.\n").arg(input));
        }
        if (mentionsPgp2(g))
            s.fail(QStringLiteral("This message or key is from PGP 2.x (RSA/IDEA); GnuPG cannot use it.\n"));
        return exitcode::decrypt;
    }

    if (g.hasStatus(QStringLiteral("GOODSIG"))) {
        s.say(QStringLiteral("Good signature from user \"%1\".\n")
                  .arg(g.statusArgs(QStringLiteral("GOODSIG")).section(u' ', 1)));
        s.say(QStringLiteral("Signature made %1\n").arg(signatureTime(g)));
    } else if (g.hasStatus(QStringLiteral("ERRSIG"))) {
        s.say(QStringLiteral("Key matching expected Key ID %1 not found in file '%2'.\n")
                  .arg(g.statusArgs(QStringLiteral("ERRSIG")).section(u' ', 0, 0).right(8), s.defaultRingFile()));
        s.say(QStringLiteral("WARNING: Can't find the right public key-- can't check signature integrity.\n"));
    }
    if (!r.filter)
        s.say(QStringLiteral("Plaintext filename: %1\n").arg(outPath));
    return exitcode::ok;
}

} // namespace morvel::pgp
