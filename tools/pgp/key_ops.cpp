// Key commands: view, extract, add, remove, certify and generate. A ring
// named on the command line is the default ring when it names that file;
// another ring file is read through a throwaway GnuPG home (view, extract)
// or used as an extra key ring (add, remove, certify).
#include "key_listing.h"
#include "pgp_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace morvel::pgp {

namespace {

struct Ring {
    bool isDefault = true;
    QString file;      // the file named in messages
    QString home;      // a throwaway home holding a foreign ring; empty: ours
    QStringList args;  // gpg arguments that select it
    std::unique_ptr<QTemporaryDir> scratch; // for reading a foreign ring
};

bool isKeyboxFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(12).mid(8, 4) == "KBXf";
}

// Resolves the ring operand; forReading imports a foreign ring into a
// throwaway home so that any ring format can be listed or extracted.
std::optional<Ring> openRing(Session &s, const QString &operand, bool forReading)
{
    Ring ring;
    ring.file = s.defaultRingFile();
    if (operand.isEmpty())
        return ring;
    const QFileInfo fi(operand);
    if (fi.exists() && fi.canonicalFilePath() == QFileInfo(ring.file).canonicalFilePath())
        return ring;
    if (!fi.isFile()) {
        s.fail(QStringLiteral("Keyring file '%1' does not exist.\n").arg(operand));
        return std::nullopt;
    }
    ring.isDefault = false;
    ring.file = fi.absoluteFilePath();
    if (isKeyboxFile(ring.file) || !forReading) {
        ring.args = {QStringLiteral("--no-default-keyring"), QStringLiteral("--keyring=") + ring.file};
        return ring;
    }
    ring.scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pgpring-XXXXXX"));
    if (!ring.scratch->isValid())
        return std::nullopt;
    QFile::setPermissions(ring.scratch->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    GpgRun run;
    run.args = commonGpgArgs(ring.scratch->path(), s.fakedTime)
               + QStringList{QStringLiteral("--import"), QStringLiteral("--"), ring.file};
    const GpgResult g = runGpg(run);
    if (mentionsPgp2(g))
        s.fail(QStringLiteral("Keyring '%1' holds old PGP 2.x keys (RSA/IDEA); GnuPG cannot use them.\n").arg(ring.file));
    ring.home = ring.scratch->path();
    return ring;
}

QStringList gpgArgs(const Session &s, const Ring &ring)
{
    return commonGpgArgs(ring.home.isEmpty() ? s.home : ring.home, s.fakedTime) + ring.args;
}

std::optional<QList<ListedKey>> listKeys(Session &s, const Ring &ring, bool sigs)
{
    GpgRun run;
    run.args = gpgArgs(s, ring)
               + QStringList{QStringLiteral("--with-colons"), QStringLiteral("--fixed-list-mode"),
                             sigs ? QStringLiteral("--list-sigs") : QStringLiteral("--list-keys")};
    const GpgResult g = runGpg(run);
    if (!g.started || (g.exitCode != 0 && g.output.isEmpty()))
        return std::nullopt;
    return parseColonListing(g.output);
}

// PGP's user id match: a "0x" key id, or a part of a user id in any case.
bool matches(const ListedKey &k, const QString &pattern)
{
    if (pattern.isEmpty())
        return true;
    if (pattern.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        const QString hex = pattern.mid(2).toUpper();
        return !hex.isEmpty() && k.fingerprint.toUpper().endsWith(hex);
    }
    for (const ListedUserId &u : k.userIds)
        if (u.text.contains(pattern, Qt::CaseInsensitive))
            return true;
    return false;
}

std::optional<ListedKey> findKey(Session &s, const Ring &ring, const QString &userId)
{
    const std::optional<QList<ListedKey>> keys = listKeys(s, ring, false);
    if (keys)
        for (const ListedKey &k : *keys)
            if (matches(k, userId))
                return k;
    s.fail(QStringLiteral("Key matching userid '%1' not found in key ring '%2'.\n").arg(userId, ring.file));
    return std::nullopt;
}

bool hasSecretKey(const Session &s, const ListedKey &k)
{
    GpgRun run;
    run.args = s.common()
               + QStringList{QStringLiteral("--with-colons"), QStringLiteral("--list-secret-keys"),
                             QStringLiteral("--"), k.fingerprint};
    return runGpg(run).exitCode == 0;
}

QString firstUserId(const ListedKey &k)
{
    return k.userIds.isEmpty() ? QString() : k.userIds.first().text;
}

int viewKeys(Session &s, const KeyOperands &o, bool sigs)
{
    const std::optional<Ring> ring = openRing(s, o.ring, true);
    if (!ring)
        return exitcode::keyView;
    const std::optional<QList<ListedKey>> keys = listKeys(s, *ring, sigs);
    if (!keys) {
        s.fail(QStringLiteral("Can't open key ring file '%1'\n").arg(ring->file));
        return exitcode::keyView;
    }
    QList<ListedKey> shown;
    for (const ListedKey &k : *keys)
        if (matches(k, o.userId))
            shown << k;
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
    const QString outPath = s.req.filter ? QString() : extractOutputName(s.req, o.keyFile);
    if (!mayWriteOutput(s, outPath))
        return exitcode::keyExtract;
    Output out(outPath);
    QString error;
    if (!out.open(&error)) {
        s.fail(QStringLiteral("Cannot create key file '%1': %2\n").arg(outPath, error));
        return exitcode::keyExtract;
    }
    GpgRun run;
    run.args = gpgArgs(s, *ring) + QStringList{QStringLiteral("--export")};
    if (s.req.armor)
        run.args << QStringLiteral("--armor");
    run.args << QStringLiteral("--output=-") << QStringLiteral("--") << key->fingerprint;
    run.sink = [&out](const QByteArray &d) { return out.write(d); };
    const GpgResult g = runGpg(run);
    if (g.exitCode != 0 || !g.hasStatus(QStringLiteral("EXPORTED")) || !out.commit()) {
        out.discard();
        s.showGpgMessages(g);
        return exitcode::keyExtract;
    }
    if (!outPath.isEmpty())
        s.say(QStringLiteral("Extracting from key ring: '%1', userid \"%2\".\nKey extracted to file '%3'.\n")
                  .arg(ring->file, firstUserId(*key), outPath));
    return exitcode::ok;
}

bool certify(Session &s, const Ring &ring, const ListedKey &key)
{
    QStringList args = gpgArgs(s, ring);
    if (!s.req.user.isEmpty())
        args << QStringLiteral("--local-user=") + s.req.user;
    args << QStringLiteral("--quick-sign-key") << QStringLiteral("--") << key.fingerprint;
    std::optional<QByteArray> passphrase = s.pass.given();
    for (;;) {
        GpgRun run;
        run.args = args;
        run.passphrase = passphrase;
        forgetPassphrases(s.home);
        const GpgResult g = runGpg(run);
        if (passphrase)
            forgetPassphrases(s.home);
        if (!passphrase && passphraseMissing(g) && s.interactive()) {
            passphrase = askPassphrase(QStringLiteral("Enter pass phrase: "), false);
            if (passphrase)
                continue;
        }
        if (g.exitCode == 0)
            return true;
        if (passphraseBad(g))
            s.fail(QStringLiteral("Error:  Bad pass phrase.\n"));
        else if (passphraseMissing(g))
            s.fail(QStringLiteral("Error:  No pass phrase given.\n"));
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
    s.say(QStringLiteral("Removing from key ring: '%1', userid \"%2\".\n").arg(ring->file, o.userId));
    s.say(QStringLiteral("Key for user ID: %1\n%2-bit key, Key ID %3, created %4\n")
              .arg(firstUserId(*key))
              .arg(key->bits)
              .arg(key->keyId, key->created.toString(QStringLiteral("yyyy/MM/dd"))));
    if (!s.req.batch && !s.req.force) {
        if (!haveTerminal()) {
            s.fail(QStringLiteral("Removing a key needs +batchmode or +force when there is no terminal to ask.\n"));
            return exitcode::noBatch;
        }
        if (!askYesNo(QStringLiteral("Are you sure you want this key removed (y/N)? ")))
            return exitcode::keyRemove;
    }
    QString command = QStringLiteral("--delete-keys");
    if (ring->isDefault && hasSecretKey(s, *key)) {
        // gpg removes a public key only together with its secret key.
        if (!s.interactive()
            || !askYesNo(QStringLiteral("Key or user ID is also present in secret keyring.\n"
                                        "Do you also want to remove it from the secret keyring (y/N)? "))) {
            s.fail(QStringLiteral("Key is also in the secret key ring; it was not removed.\n"));
            return exitcode::keyRemove;
        }
        command = QStringLiteral("--delete-secret-and-public-key");
    }
    GpgRun run;
    run.args = gpgArgs(s, *ring) + QStringList{command, QStringLiteral("--"), key->fingerprint};
    const GpgResult g = runGpg(run);
    if (g.exitCode != 0) {
        s.showGpgMessages(g);
        return exitcode::keyRemove;
    }
    s.say(QStringLiteral("Key removed from key ring.\n"));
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
    s.say(QStringLiteral("Key for user ID: %1\n%2-bit key, Key ID %3, created %4\n")
              .arg(firstUserId(*key))
              .arg(key->bits)
              .arg(key->keyId, key->created.toString(QStringLiteral("yyyy/MM/dd"))));
    if (!s.req.force && s.interactive()
        && !askYesNo(QStringLiteral("Are you sure you want to sign this key (y/N)? ")))
        return exitcode::keySign;
    if (!certify(s, *ring, *key))
        return exitcode::keySign;
    s.say(QStringLiteral("Key signature certificate added.\n"));
    return exitcode::ok;
}

int generateKey(Session &s)
{
    if (!haveTerminal()) {
        s.fail(QStringLiteral("Key generation is interactive and needs a terminal.\n"));
        return exitcode::keyGeneration;
    }
    GpgRun run;
    run.interactive = true;
    run.args = {QStringLiteral("--homedir=") + s.home, QStringLiteral("--pinentry-mode=loopback"),
                QStringLiteral("--full-generate-key")};
    if (!s.fakedTime.isEmpty())
        run.args.prepend(QStringLiteral("--faked-system-time=") + s.fakedTime);
    const GpgResult g = runGpg(run);
    return g.exitCode == 0 ? exitcode::ok : exitcode::keyGeneration;
}

} // namespace

int addKeys(Session &s, const QString &keyFile, const QString &ringOperand)
{
    if (!QFileInfo(keyFile).isFile()) {
        s.fail(QStringLiteral("Key file '%1' does not exist.\n").arg(keyFile));
        return exitcode::fileNotFound;
    }
    const std::optional<Ring> ring = openRing(s, ringOperand, false);
    if (!ring)
        return exitcode::keyAdd;
    s.say(QStringLiteral("Looking for new keys...\n"));
    GpgRun run;
    run.args = gpgArgs(s, *ring) + QStringList{QStringLiteral("--import"), QStringLiteral("--"), keyFile};
    const GpgResult g = runGpg(run);
    QStringList fingerprints;
    for (const QString &st : g.status)
        if (st.startsWith(QStringLiteral("IMPORT_OK ")))
            fingerprints << st.section(u' ', 2, 2);
    if (mentionsPgp2(g))
        s.fail(QStringLiteral("'%1' holds old PGP 2.x keys (RSA/IDEA); GnuPG cannot use them.\n").arg(keyFile));
    if (!g.hasStatus(QStringLiteral("IMPORT_RES")) || fingerprints.isEmpty()) {
        s.showGpgMessages(g);
        s.fail(QStringLiteral("No keys found in '%1'.\n").arg(keyFile));
        return exitcode::keyAdd;
    }
    const QStringList counts = g.statusArgs(QStringLiteral("IMPORT_RES")).split(u' ');
    s.say(QStringLiteral("Keyfile contains:\n%1 new key(s)\n").arg(counts.value(2).toInt(), 4));

    if (!s.req.user.isEmpty()) {
        // Certifying asks for each key, as PGP 2.6 did; never without asking.
        if (!s.interactive()) {
            s.say(QStringLiteral("Keys not certified: no terminal to ask.\n"));
        } else {
            const std::optional<QList<ListedKey>> keys = listKeys(s, *ring, false);
            for (const ListedKey &k : keys.value_or(QList<ListedKey>{})) {
                if (!fingerprints.contains(k.fingerprint))
                    continue;
                if (askYesNo(QStringLiteral("Do you want to certify the key of \"%1\" yourself (y/N)? ")
                                 .arg(firstUserId(k))))
                    certify(s, *ring, k);
            }
        }
    }
    return exitcode::ok;
}

int keyOperation(Session &s)
{
    if (s.req.action == Action::KeyGenerate)
        return generateKey(s);
    const std::optional<KeyOperands> o = keyOperands(s.req, [](const QString &p) { return QFileInfo(p).isFile(); });
    if (!o) {
        s.fail(QStringLiteral("Wrong number of arguments for this key command.\n"));
        return exitcode::badArgument;
    }
    switch (s.req.action) {
    case Action::KeyView: return viewKeys(s, *o, false);
    case Action::KeyViewSigs: return viewKeys(s, *o, true);
    case Action::KeyExtract: return extractKey(s, *o);
    case Action::KeyAdd: return addKeys(s, o->keyFile, o->ring);
    case Action::KeyRemove: return removeKey(s, *o);
    case Action::KeySign: return signKey(s, *o);
    default: return exitcode::badArgument;
    }
}

} // namespace morvel::pgp
