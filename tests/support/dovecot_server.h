// A private dovecot POP3 server for one test: its own configuration in a
// temporary folder, one user with a password file, a maildir mailbox, a
// test CA and server certificate made with openssl, a plain port (with
// STLS) and a TLS port (implicit TLS), both on 127.0.0.1. Stopped when the
// object goes away. Works as root (mail and login processes run as nobody)
// and as an ordinary user.
#pragma once

#include "local_port.h"
#include "test_ca.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvel::test {

class DovecotServer {
public:
    QString user = QStringLiteral("alice");
    QString password = QStringLiteral("s3cret pass");

    DovecotServer()
    {
        dir_.setAutoRemove(true);
        root_ = dir_.path();
        ::chmod(QFile::encodeName(root_).constData(), 0755);
        mailDir_ = root_ + QStringLiteral("/home/") + user + QStringLiteral("/Maildir");
        for (const char *sub : {"new", "cur", "tmp"})
            QDir().mkpath(mailDir_ + u'/' + QLatin1String(sub));
    }

    ~DovecotServer() { stop(); }

    QString caFile() const { return root_ + QStringLiteral("/ca.crt"); }
    quint16 plainPort() const { return plainPort_; }
    quint16 tlsPort() const { return tlsPort_; }
    QString plainServer() const { return QStringLiteral("127.0.0.1:%1").arg(plainPort_); }
    QString lastError() const { return error_; }

    // Puts a message into the mailbox; CR LF line ends are kept as given.
    void addMessage(const QByteArray &bytes)
    {
        const QString name = QStringLiteral("%1.M%2P1.test").arg(1700000000 + counter_).arg(counter_);
        ++counter_;
        QFile f(mailDir_ + QStringLiteral("/new/") + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
        f.close();
        giveToMailUser(f.fileName());
    }

    // Messages still in the mailbox.
    int messageCount() const
    {
        int n = 0;
        for (const char *sub : {"new", "cur"})
            n += static_cast<int>(QDir(mailDir_ + u'/' + QLatin1String(sub)).entryList(QDir::Files).size());
        return n;
    }

    // The contents of the messages still in the mailbox, sorted.
    QList<QByteArray> messages() const
    {
        QList<QByteArray> all;
        for (const char *sub : {"new", "cur"}) {
            QDir d(mailDir_ + u'/' + QLatin1String(sub));
            for (const QString &name : d.entryList(QDir::Files)) {
                QFile f(d.filePath(name));
                if (f.open(QIODevice::ReadOnly))
                    all.append(f.readAll());
            }
        }
        std::sort(all.begin(), all.end());
        return all;
    }

    QString log() const
    {
        QFile f(root_ + QStringLiteral("/dovecot.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    // Starts dovecot and waits until it greets on the plain port.
    bool start()
    {
        const QString dovecot = QStandardPaths::findExecutable(
            QStringLiteral("dovecot"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (dovecot.isEmpty()) {
            error_ = QStringLiteral("dovecot is not installed (scripts/deps.sh installs it)");
            return false;
        }
        if (!makeCertificates() || !writeConfig())
            return false;
        plainPort_ = freeLocalPort();
        tlsPort_ = freeLocalPort();
        writeConfig();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(dovecot, {QStringLiteral("-F"), QStringLiteral("-c"), root_ + QStringLiteral("/dovecot.conf")});
        if (!process_.waitForStarted(10000)) {
            error_ = QStringLiteral("dovecot did not start: ") + process_.errorString();
            return false;
        }
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (process_.state() != QProcess::Running) {
                error_ = QStringLiteral("dovecot ended: ") + QString::fromLocal8Bit(process_.readAll()) + log();
                return false;
            }
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, plainPort_);
            if (probe.waitForConnected(500) && probe.waitForReadyRead(2000) && probe.readAll().startsWith("+OK"))
                return true;
            QThread::msleep(100);
        }
        error_ = QStringLiteral("dovecot did not answer: ") + log();
        return false;
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Makes the test CA trusted by every TLS connection of this process.
    void trustTestCa() const
    {
        TestCa(root_).trust();
    }

private:
    static bool isRoot() { return ::geteuid() == 0; }

    // The account that dovecot's mail and login processes run as.
    QString serviceUser() const
    {
        if (isRoot())
            return QStringLiteral("nobody");
        const passwd *pw = ::getpwuid(::geteuid());
        return pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("nobody");
    }
    QString serviceGroup() const
    {
        const passwd *pw = ::getpwnam(serviceUser().toLocal8Bit().constData());
        const group *gr = pw ? ::getgrgid(pw->pw_gid) : nullptr;
        return gr ? QString::fromLocal8Bit(gr->gr_name) : QStringLiteral("nogroup");
    }

    void giveToMailUser(const QString &path) const
    {
        if (!isRoot())
            return;
        const passwd *pw = ::getpwnam("nobody");
        if (pw)
            [[maybe_unused]] int rc = ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid);
    }

    bool makeCertificates()
    {
        TestCa ca(root_);
        if (ca.make() && ca.issue(QStringLiteral("server"), QStringLiteral("DNS:localhost,IP:127.0.0.1")))
            return true;
        error_ = ca.error();
        return false;
    }

    bool writeConfig()
    {
        QFile passwd(root_ + QStringLiteral("/passwd"));
        if (!passwd.open(QIODevice::WriteOnly))
            return false;
        passwd.write((user + QStringLiteral(":{PLAIN}") + password + u'\n').toUtf8());
        passwd.close();

        const QString home = root_ + QStringLiteral("/home/") + user;
        if (isRoot()) {
            for (const QString &p : {root_ + QStringLiteral("/home"), home, mailDir_, mailDir_ + QStringLiteral("/new"),
                                     mailDir_ + QStringLiteral("/cur"), mailDir_ + QStringLiteral("/tmp")})
                giveToMailUser(p);
        }
        const QString svcUser = serviceUser();
        const QString svcGroup = serviceGroup();
        QString conf;
        conf += QStringLiteral("base_dir = %1/run\nstate_dir = %1/state\nlog_path = %1/dovecot.log\n").arg(root_);
        conf += QStringLiteral("protocols = pop3\nlisten = 127.0.0.1\n");
        conf += QStringLiteral("ssl = yes\nssl_cert = <%1/server.crt\nssl_key = <%1/server.key\n").arg(root_);
        conf += QStringLiteral("disable_plaintext_auth = no\nauth_mechanisms = plain\n");
        conf += QStringLiteral("default_internal_user = %1\ndefault_internal_group = %2\ndefault_login_user = %1\n")
                    .arg(svcUser, svcGroup);
        conf += QStringLiteral("first_valid_uid = 1\n");
        conf += QStringLiteral("passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/passwd\n}\n")
                    .arg(root_);
        conf += QStringLiteral("userdb {\n  driver = static\n  args = uid=%1 gid=%2 home=%3/home/%u\n}\n")
                    .arg(svcUser, svcGroup, root_);
        conf += QStringLiteral("mail_location = maildir:~/Maildir\n");
        conf += QStringLiteral("service pop3-login {\n  inet_listener pop3 {\n    port = %1\n  }\n"
                               "  inet_listener pop3s {\n    port = %2\n    ssl = yes\n  }\n  chroot =\n}\n")
                    .arg(plainPort_)
                    .arg(tlsPort_);
        conf += QStringLiteral("service imap-login {\n  chroot =\n}\nservice anvil {\n  chroot =\n}\n");
        QFile f(root_ + QStringLiteral("/dovecot.conf"));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(conf.toUtf8());
        return true;
    }

    QTemporaryDir dir_;
    QString root_;
    QString mailDir_;
    QString error_;
    QProcess process_;
    quint16 plainPort_ = 0;
    quint16 tlsPort_ = 0;
    int counter_ = 0;
};

} // namespace morvel::test
