// A real SMTP server for one test: python3-aiosmtpd on 127.0.0.1 with a free
// port, plain, with STARTTLS or with TLS from the start, saving each accepted
// message into a folder. Stopped when the object goes away.
#pragma once

#include "local_port.h"
#include "test_ca.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>

namespace morvel::test {

class SmtpSinkServer {
public:
    enum class Mode { Plain, StartTls, Tls };

    struct Message {
        QByteArray envelope; // "MAIL <from>\n" then "RCPT <to>\n" lines
        QByteArray data;     // as received, less the final "."
    };

    SmtpSinkServer() : ca_(dir_.path()) { QDir().mkpath(folder()); }
    ~SmtpSinkServer() { stop(); }

    QString folder() const { return dir_.path() + QStringLiteral("/mail"); }
    QString caFile() const { return ca_.caFile(); }
    quint16 port() const { return port_; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    QString error() const { return error_; }
    TestCa &ca() { return ca_; }

    // The server shows a certificate issued by ca() for altNames (openssl
    // subjectAltName form); port 0 takes a free one.
    bool start(Mode mode, const QString &altNames = QStringLiteral("DNS:localhost,IP:127.0.0.1"), quint16 port = 0)
    {
        const QString certName = QStringLiteral("server");
        if (mode != Mode::Plain && !QFile::exists(dir_.path() + u'/' + certName + QStringLiteral(".crt"))) {
            if (!(QFile::exists(ca_.caFile()) || ca_.make()) ||
                !ca_.issue(certName, altNames)) {
                error_ = ca_.error();
                return false;
            }
        }
        port_ = port ? port : freeLocalPort();
        QStringList args = {QStringLiteral(TEST_DATA_DIR "/support/smtp_sink.py"), QStringLiteral("--port"),
                            QString::number(port_), QStringLiteral("--folder"), folder()};
        if (mode != Mode::Plain)
            args << QStringLiteral("--cert") << dir_.path() + u'/' + certName + QStringLiteral(".crt")
                 << QStringLiteral("--key") << dir_.path() + u'/' + certName + QStringLiteral(".key")
                 << QStringLiteral("--mode")
                 << (mode == Mode::Tls ? QStringLiteral("tls") : QStringLiteral("starttls"));
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // Debian's own python3, which holds python3-aiosmtpd.
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        process_.start(python, args);
        const QDeadlineTimer deadline(20000);
        QByteArray out;
        while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(200);
            out += process_.readAll();
            if (out.contains("READY\n"))
                return true;
        }
        error_ = QStringLiteral("aiosmtpd did not start (scripts/deps.sh installs python3-aiosmtpd): ") +
                 QString::fromLocal8Bit(out + process_.readAll());
        return false;
    }

    void stop()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // The messages saved so far, in the order they arrived.
    QList<Message> messages() const
    {
        QList<Message> all;
        for (int n = 1;; ++n) {
            QFile eml(folder() + QStringLiteral("/%1.eml").arg(n));
            QFile env(folder() + QStringLiteral("/%1.env").arg(n));
            if (!eml.open(QIODevice::ReadOnly) || !env.open(QIODevice::ReadOnly))
                return all;
            all.append({env.readAll(), eml.readAll()});
        }
    }

    // Waits (dispatching events) until count messages have been saved.
    bool waitForMessages(int count, int ms = 10000) const
    {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (messages().size() >= count)
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return messages().size() >= count;
    }

private:
    QTemporaryDir dir_;
    TestCa ca_;
    QProcess process_;
    quint16 port_ = 0;
    QString error_;
};

} // namespace morvel::test
