// gpg in a throwaway home for tests that meet real PGP: the home folder
// (owner only), gpg runs in it with --batch, test keys made from parameter
// blocks, and messages encrypted to a key or with a passphrase. The home's
// agent is stopped when the object goes away.
#pragma once

#include "run_program.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace morvel::test {

// One key of a batch key generation: transient RSA 1024, never expiring.
struct TestKey {
    QString name{};
    QString email{};         // no email user id part when empty
    QByteArray passphrase{}; // an unprotected key when empty
    bool subkey = true;      // an RSA subkey besides the primary key
    QByteArray creationDate{}; // "20260101T000000" for a key made in the past; now when empty
};

// The parameter block that makes the key.
inline QByteArray keyParams(const TestKey &key)
{
    QByteArray p = key.passphrase.isEmpty() ? "%no-protection\n" : "";
    p += "%transient-key\nKey-Type: RSA\nKey-Length: 1024\n";
    if (key.subkey)
        p += "Subkey-Type: RSA\nSubkey-Length: 1024\n";
    p += "Name-Real: " + key.name.toUtf8() + "\n";
    if (!key.email.isEmpty())
        p += "Name-Email: " + key.email.toUtf8() + "\n";
    if (!key.passphrase.isEmpty())
        p += "Passphrase: " + key.passphrase + "\n";
    if (!key.creationDate.isEmpty())
        p += "Creation-Date: " + key.creationDate + "\n";
    return p + "Expire-Date: 0\n%commit\n";
}

class GpgHome {
public:
    // A home named prefix-XXXXXX in the temporary folder. flags go on every
    // run after --batch and --homedir; timeoutMs -1 waits as long as gpg runs.
    explicit GpgHome(const QString &prefix = QStringLiteral("gpghome"), const QStringList &flags = {},
                     int timeoutMs = -1)
        : dir_(QDir::tempPath() + u'/' + prefix + QStringLiteral("-XXXXXX")), flags_(flags), timeoutMs_(timeoutMs)
    {
        QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~GpgHome() { QProcess::execute(QStringLiteral("gpgconf"), {"--homedir", dir_.path(), "--kill", "all"}); }
    GpgHome(const GpgHome &) = delete;
    GpgHome &operator=(const GpgHome &) = delete;

    QString path() const { return dir_.path(); }

    // Empties the agent's passphrase cache, so each run must bring its own.
    void forgetPassphrases() const
    {
        QProcess::execute(QStringLiteral("gpgconf"), {"--homedir", dir_.path(), "--reload", "gpg-agent"});
    }

    ProgramRun run(const QStringList &args, const QByteArray &input = {},
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) const
    {
        return runProgram(QStringLiteral("/usr/bin/gpg"), QStringList{"--batch", "--homedir", path()} + flags_ + args,
                          input, env, {}, timeoutMs_);
    }

    // Generates the keys of the parameter blocks (passphrases come from the
    // blocks, never from a prompt).
    ProgramRun makeKeys(const QByteArray &params,
                        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) const
    {
        return run({"--pinentry-mode", "loopback", "--gen-key"}, params, env);
    }

    // An armoured message to the recipient's key, trusted as it is.
    QByteArray encryptTo(const QString &recipient, const QByteArray &plain) const
    {
        const ProgramRun r = run({"--trust-model", "always", "-a", "-e", "-r", recipient}, plain);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }

    // An armoured message encrypted with a passphrase alone. The passphrase
    // goes through standard input, so the text goes through a file.
    QByteArray encryptConventionally(const QByteArray &plain, const QByteArray &passphrase) const
    {
        const QString in = path() + QStringLiteral("/plain.tmp");
        QFile f(in);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(plain) == plain.size());
        f.close();
        const ProgramRun r =
            run({"--pinentry-mode", "loopback", "--passphrase-fd", "0", "-a", "-o", "-", "-c", in}, passphrase + "\n");
        QFile::remove(in);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return r.out;
    }

private:
    QTemporaryDir dir_;
    QStringList flags_;
    int timeoutMs_;
};

} // namespace morvel::test
