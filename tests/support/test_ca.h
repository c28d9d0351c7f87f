// A throwaway certificate authority for the TLS peers of the tests, made
// with openssl in a folder of the test's: ca.crt and ca.key, and server
// certificates it signs (<name>.crt, <name>.key) for the names given.
// Also the small helpers that starting a peer needs: a free port and
// running a tool.
#pragma once

#include "local_port.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>

namespace morvel::test {

// Runs a program with an argument vector; its output on failure.
inline bool runTool(const QString &program, const QStringList &args, QString *output = nullptr,
                    const QString &workDir = {})
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

// Stops a peer's process: politely, then for good.
inline void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

class TestCa {
public:
    TestCa() = default;
    // The CA's files go into folder as ca.crt and ca.key.
    explicit TestCa(QString folder) : folder_(std::move(folder)) {}

    // Makes the CA in the folder given at construction.
    bool make() { return make(folder_); }
    // Makes the CA in folder; false with error() set on failure.
    bool make(const QString &folder)
    {
        folder_ = folder;
        openssl_ = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl_.isEmpty()) {
            error_ = QStringLiteral("openssl is not installed (scripts/deps.sh installs it)");
            return false;
        }
        return run({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                    QStringLiteral("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Morvel Test CA")});
    }

    // A server certificate for altNames ("DNS:localhost,IP:127.0.0.1").
    bool issue(const QString &name, const QString &altNames)
    {
        QFile ext(folder_ + u'/' + name + QStringLiteral(".ext"));
        if (ext.open(QIODevice::WriteOnly))
            ext.write(("subjectAltName=" + altNames + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
                          .toUtf8());
        ext.close();
        const QString cn = altNames.section(u',', 0, 0).section(u':', 1);
        return run({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                    QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                    name + QStringLiteral(".csr"), QStringLiteral("-subj"), QStringLiteral("/CN=") + cn}) &&
               run({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), name + QStringLiteral(".csr"),
                    QStringLiteral("-CA"), QStringLiteral("ca.crt"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), name + QStringLiteral(".crt"),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                    name + QStringLiteral(".ext")});
    }

    QString caFile() const { return folder_ + QStringLiteral("/ca.crt"); }
    QString certFile(const QString &name) const { return folder_ + u'/' + name + QStringLiteral(".crt"); }
    QString keyFile(const QString &name) const { return folder_ + u'/' + name + QStringLiteral(".key"); }
    const QString &error() const { return error_; }

    // Makes the CA trusted by every TLS connection of this process.
    void trust() const
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.addCaCertificates(QSslCertificate::fromPath(caFile()));
        QSslConfiguration::setDefaultConfiguration(config);
    }

private:
    bool run(const QStringList &args)
    {
        QString out;
        if (runTool(openssl_, args, &out, folder_))
            return true;
        error_ = QStringLiteral("openssl failed: ") + out;
        return false;
    }

    QString folder_;
    QString openssl_;
    QString error_;
};

} // namespace morvel::test
