// Real HTTP peers for one test, each on 127.0.0.1 with a free port and its
// files in a temporary folder, stopped when the object goes away:
// python's http.server (HTTP/1.0, one answer per connection) and nginx
// with a private configuration, a plain port and two TLS ports (one with a
// certificate of the test CA for localhost and 127.0.0.1, one for another
// name). Both log each request line with the Host header it carried.
#pragma once

#include "test_ca.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace morvel::test {

class HttpPeer {
public:
    virtual ~HttpPeer() { stop(); }
    const QString &error() const { return error_; }
    quint16 port() const { return port_; }
    QString root() const { return dir_.path() + QStringLiteral("/www"); }
    // Puts a file into the served folder.
    void serve(const QString &name, const QByteArray &bytes) const
    {
        QFile f(root() + u'/' + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    // "request line|Host" for each request, as the server logged it.
    QStringList log() const
    {
        QFile f(logFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    void stop() { stopProcess(process_); }

protected:
    HttpPeer() { QDir().mkpath(root()); }
    QString file(const QString &name) const { return dir_.path() + u'/' + name; }
    virtual QString logFile() const = 0;

    bool launch(const QString &program, const QStringList &args, const QString &name)
    {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, args);
        if (!process_.waitForStarted(10000)) {
            error_ = name + QStringLiteral(" did not start: ") + process_.errorString();
            return false;
        }
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            if (process_.state() != QProcess::Running) {
                error_ = name + QStringLiteral(" ended: ") + QString::fromLocal8Bit(process_.readAll());
                return false;
            }
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port_);
            if (probe.waitForConnected(500))
                return true;
            QThread::msleep(50);
        }
        error_ = name + QStringLiteral(" did not listen");
        return false;
    }

    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    QString error_;
};

class PythonHttpServer : public HttpPeer {
public:
    bool start()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            error_ = QStringLiteral("python3 is not installed (scripts/deps.sh installs it)");
            return false;
        }
        // The stock handler, logging the request line and its Host header.
        const QString script = QStringLiteral(
            "import functools, http.server, sys\n"
            "class Handler(http.server.SimpleHTTPRequestHandler):\n"
            "    def log_request(self, code='-', size='-'):\n"
            "        with open(sys.argv[3], 'a') as log:\n"
            "            log.write('%s|%s\\n' % (self.requestline, self.headers.get('Host', '')))\n"
            "    def log_message(self, format, *args):\n"
            "        pass\n"
            "handler = functools.partial(Handler, directory=sys.argv[2])\n"
            "http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), handler).serve_forever()\n");
        port_ = freeLocalPort();
        return launch(python, {QStringLiteral("-c"), script, QString::number(port_), root(), logFile()},
                      QStringLiteral("python3 http.server"));
    }

protected:
    QString logFile() const override { return file(QStringLiteral("requests.log")); }
};

class NginxServer : public HttpPeer {
public:
    quint16 tlsPort() const { return tlsPort_; }
    quint16 otherNamePort() const { return otherNamePort_; }
    const TestCa &ca() const { return ca_; }

    bool start()
    {
        const QString nginx = QStandardPaths::findExecutable(
            QStringLiteral("nginx"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (nginx.isEmpty()) {
            error_ = QStringLiteral("nginx is not installed (scripts/deps.sh installs nginx-light)");
            return false;
        }
        if (!ca_.make(dir_.path()) || !ca_.issue(QStringLiteral("server"), QStringLiteral("DNS:localhost,IP:127.0.0.1")) ||
            !ca_.issue(QStringLiteral("other"), QStringLiteral("DNS:other.example"))) {
            error_ = ca_.error();
            return false;
        }
        port_ = freeLocalPort();
        tlsPort_ = freeLocalPort();
        otherNamePort_ = freeLocalPort();
        QDir().mkpath(file(QStringLiteral("temp")));
        const QString d = dir_.path();
        QString conf;
        // One process, run as the test's own user, in the foreground.
        conf += QStringLiteral("daemon off;\nmaster_process off;\nworker_processes 1;\n");
        conf += QStringLiteral("pid %1/nginx.pid;\nerror_log %1/error.log;\n").arg(d);
        conf += QStringLiteral("events { worker_connections 64; }\nhttp {\n");
        conf += QStringLiteral("  log_format hosts '$request|$http_host';\n  access_log %1/requests.log hosts;\n").arg(d);
        for (const char *temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
            conf += QStringLiteral("  %1_temp_path %2/temp/%1;\n").arg(QLatin1String(temp), d);
        conf += QStringLiteral("  server { listen 127.0.0.1:%1; root %2/www; }\n").arg(port_).arg(d);
        for (auto [port, name] : {std::pair{tlsPort_, "server"}, std::pair{otherNamePort_, "other"}})
            conf += QStringLiteral("  server { listen 127.0.0.1:%1 ssl; root %2/www;\n"
                                   "    ssl_certificate %2/%3.crt; ssl_certificate_key %2/%3.key; }\n")
                        .arg(port)
                        .arg(d, QLatin1String(name));
        conf += QStringLiteral("}\n");
        QFile f(file(QStringLiteral("nginx.conf")));
        if (!f.open(QIODevice::WriteOnly)) {
            error_ = QStringLiteral("cannot write the nginx configuration");
            return false;
        }
        f.write(conf.toUtf8());
        f.close();
        return launch(nginx,
                      {QStringLiteral("-p"), d, QStringLiteral("-c"), file(QStringLiteral("nginx.conf")),
                       QStringLiteral("-e"), file(QStringLiteral("error.log"))},
                      QStringLiteral("nginx"));
    }

protected:
    QString logFile() const override { return file(QStringLiteral("requests.log")); }

private:
    TestCa ca_;
    quint16 tlsPort_ = 0;
    quint16 otherNamePort_ = 0;
};

} // namespace morvel::test
