// Benchmark, not a test: sends 500 messages of 5 KB through the SMTP control
// over one connection to a local aiosmtpd and prints the time, then lets
// msmtp send the same messages to the same server (one run each, as a mail
// program hands them over) and prints its time beside.
#include "smtp_control.h"
#include "smtp_sink_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

using namespace morvel;
using namespace morvel::test;

namespace {

QByteArray body(int n)
{
    QByteArray m = "message " + QByteArray::number(n) + "\r\n";
    while (m.size() < 5120 - 64)
        m += "The quick brown fox jumps over the lazy dog, again and again.\r\n";
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    SmtpSinkServer server;
    if (!server.start(SmtpSinkServer::Mode::Plain)) {
        std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        return 1;
    }

    SmtpControl c;
    c.setWinsockLoaded(true);
    c.From = QStringLiteral("sender@example.org");
    c.SendTo = QStringLiteral("alice@example.org");
    c.MailServer = server.address();
    QElapsedTimer timer;
    timer.start();
    if (!c.setAction(SmtpControl::Connect)) {
        std::fprintf(stderr, "%s\n", qPrintable(c.ErrorText()));
        return 1;
    }
    for (int i = 1; i <= count; ++i) {
        c.Subject = QStringLiteral("message %1").arg(i);
        c.MessageText = QString::fromLatin1(body(i));
        if (!c.setAction(SmtpControl::Send)) {
            std::fprintf(stderr, "message %d: %s\n", i, qPrintable(c.ErrorText()));
            return 1;
        }
    }
    c.setAction(SmtpControl::Disconnect);
    const qint64 ours = timer.elapsed();
    std::printf("SMTP control: %d messages of 5 KB over one connection in %lld ms\n", count,
                static_cast<long long>(ours));

    const QString msmtp = QStandardPaths::findExecutable(QStringLiteral("msmtp"));
    if (msmtp.isEmpty()) {
        std::printf("msmtp: not installed\n");
        return 0;
    }
    timer.restart();
    for (int i = 1; i <= count; ++i) {
        QProcess p;
        p.start(msmtp, {QStringLiteral("--host=127.0.0.1"), QStringLiteral("--port=%1").arg(server.port()),
                        QStringLiteral("--tls=off"), QStringLiteral("--auth=off"),
                        QStringLiteral("--from=sender@example.org"), QStringLiteral("alice@example.org")});
        p.write("From: sender@example.org\r\nTo: alice@example.org\r\nSubject: message " + QByteArray::number(i) +
                "\r\n\r\n" + body(i));
        p.closeWriteChannel();
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            std::fprintf(stderr, "msmtp failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
    }
    std::printf("msmtp:        %d messages of 5 KB, one run each, in %lld ms\n", count,
                static_cast<long long>(timer.elapsed()));
    return 0;
}
