// A test CA made with openssl in a folder, and server certificates signed by
// it, for every TLS peer of the tests. trust() makes the CA trusted by every
// TLS connection of this process.
#pragma once

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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

class TestCa {
public:
    // The CA's files go into dir as ca.crt and ca.key.
    explicit TestCa(QString dir) : dir_(std::move(dir)) {}

    QString caFile() const { return dir_ + QStringLiteral("/ca.crt"); }
    QString error() const { return error_; }

    bool make()
    {
        openssl_ = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl_.isEmpty()) {
            error_ = QStringLiteral("openssl is not installed (scripts/deps.sh installs it)");
            return false;
        }
        return run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt", "-days",
                    "2", "-subj", "/CN=Morvel Test CA"});
    }

    // Writes <name>.crt and <name>.key for a server known by altNames
    // (openssl subjectAltName form, for example "DNS:localhost,IP:127.0.0.1").
    bool issue(const QString &name, const QString &altNames)
    {
        QFile ext(dir_ + u'/' + name + QStringLiteral(".ext"));
        if (!ext.open(QIODevice::WriteOnly))
            return false;
        ext.write(("subjectAltName=" + altNames + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
                      .toUtf8());
        ext.close();
        const QString cn = altNames.section(u',', 0, 0).section(u':', 1);
        return run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
                    "/CN=" + cn}) &&
               run({"x509", "-req", "-in", name + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                    "-out", name + ".crt", "-days", "2", "-extfile", name + ".ext"});
    }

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
        if (runTool(openssl_, args, &out, dir_))
            return true;
        error_ = QStringLiteral("openssl failed: ") + out;
        return false;
    }

    QString dir_;
    QString openssl_;
    QString error_;
};

} // namespace morvel::test
