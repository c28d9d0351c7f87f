// Benchmark, not a test: sends 500 messages of 5 KB through the SMTP control
// over one connection to a local aiosmtpd and prints the time, then sends
// the same messages queued in a queue folder with one queue pass (header
// files read, log kept, files deleted), then lets msmtp send them to the
// same server (one run each, as a mail program hands them over) and prints
// its time beside.
#include "dialogs.h"
#include "mail_queue.h"
#include "queue_sender.h"
#include "shared_state.h"
#include "smtp_control.h"
#include "smtp_sink_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

// The window the queue pass reports to: nothing is shown.
class QuietWindow : public QueueSendHost {
public:
    void updateListLine(int) override {}
    void refreshDetails() override {}
    void selectLogLine() override {}
    void setStatus(const QString &text) override { status = text; }
    void setCaption(const QString &) override {}
    void setClearEnabled(bool) override {}
    void setAbortEnabled(bool) override {}
    bool sendTicked() const override { return false; }
    void untickSend() override {}
    void letEventsRun() override { QCoreApplication::processEvents(); }
    bool unloaded() const override { return false; }
    QString status;
};

// Any box the pass shows is a failure of the benchmark.
class PrintedBoxes : public Dialogs {
public:
    int msgBox(const QString &text, int, const QString &title) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        failed = true;
        return vbOK;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override { return {}; }
    std::optional<QString> openFile(const FileDialogRequest &) override { return {}; }
    std::optional<QString> saveFile(const FileDialogRequest &) override { return {}; }
    std::optional<FontChoice> chooseFont(const FontChoice &) override { return {}; }
    bool failed = false;
};

// The messages as queued mail: Mail<i>.bk0 and Mail<i>.bk1.
void queueMessages(const QString &folder, int count)
{
    for (int i = 0; i < count; ++i) {
        QFile header(folder + QStringLiteral("/Mail%1.bk0").arg(i));
        QFile text(folder + QStringLiteral("/Mail%1.bk1").arg(i));
        if (!header.open(QIODevice::WriteOnly) || !text.open(QIODevice::WriteOnly))
            return;
        header.write("MRV_MAILHEADER\r\nheader\r\nfile\r\nVersion 1.3.6\r\nCreated 12-Dec-26  9:00:00 PM\r\n"
                     "---Book\r\n/books/Bench.bk\r\n---Headers\r\nTo: alice@example.org\r\nSubject: message " +
                     QByteArray::number(i + 1) + "\r\n=============================================Next_Part===\r\n");
        text.write(body(i + 1));
    }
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

    // The queue holds at most 1000 messages at a time.
    const int queued = qMin(count, MailQueue::MaxRows);
    QTemporaryDir queueDir;
    queueMessages(queueDir.path(), queued);
    SharedState &s = shared();
    s.SMTPServers[0][0] = QStringLiteral("sender@example.org");
    s.SMTPServers[0][2] = server.address();
    PrintedBoxes boxes;
    setDialogs(&boxes);
    timer.restart();
    MailQueue queue;
    queue.folder = queueDir.path();
    int oldCount = 0;
    if (!queue.refresh(oldCount)) {
        std::fprintf(stderr, "the queue could not be listed\n");
        return 1;
    }
    SmtpControl queueControl;
    QuietWindow window;
    QueueSender sender(queue, queueControl, window);
    sender.SendQueue();
    const qint64 pass = timer.elapsed();
    const qsizetype left = QDir(queueDir.path()).entryList(QDir::Files).size();
    if (boxes.failed || left != 0) {
        std::fprintf(stderr, "the queue pass left %lld files: %s\n", static_cast<long long>(left),
                     qPrintable(window.status));
        return 1;
    }
    std::printf("Queue pass:   %d queued messages of 5 KB (listed, sent, deleted) in %lld ms\n", queued,
                static_cast<long long>(pass));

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
