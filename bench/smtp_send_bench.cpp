// Benchmark, not a test: sends 500 messages of 5 KB through the SMTP control
// over one connection, and lets Python's smtplib send the same over one
// connection, in alternating rounds (7 by default), and prints each side's
// median, least and greatest time; then queue passes of 250, 500 and 1,000
// queued messages (header files read, log kept, files deleted), round by
// round beside the bare control sending as many (9 rounds by default),
// with the cost per message of each; and postfix's smtp-source -d where
// present.
// The server is postfix's smtp-sink where present, else a small sink here
// that answers at once, so that the server is never what is measured.
#include "dialogs.h"
#include "mail_queue.h"
#include "queue_sender.h"
#include "rounds.h"
#include "shared_state.h"
#include "smtp_control.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <thread>

#include <pwd.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace morvel;
using morvel::bench::median;
using morvel::bench::spread;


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

// A sink that accepts every command at once: one thread per connection,
// each reading lines and answering as a mail server would.
class FastSink {
public:
    bool start()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return false;
        port_ = ntohs(a.sin_port);
        std::thread([fd = listener_] {
            for (;;) {
                const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0)
                    return;
                std::thread(serve, c).detach();
            }
        }).detach();
        return true;
    }
    quint16 port() const { return port_; }

private:
    static bool say(int c, const char *text) { return ::send(c, text, std::strlen(text), MSG_NOSIGNAL) > 0; }
    static void serve(int c)
    {
        say(c, "220 sink ESMTP\r\n");
        QByteArray pending;
        bool data = false;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            pending.append(buf, n);
            qsizetype from = 0;
            for (qsizetype eol; (eol = pending.indexOf('\n', from)) >= 0; from = eol + 1) {
                const QByteArray line = pending.mid(from, eol - from).trimmed();
                if (data) {
                    if (line == ".") {
                        data = false;
                        say(c, "250 2.0.0 queued\r\n");
                    }
                    continue;
                }
                const QByteArray verb = line.left(4).toUpper();
                if (verb == "EHLO" || verb == "HELO")
                    say(c, "250 sink\r\n");
                else if (verb == "DATA") {
                    data = true;
                    say(c, "354 go ahead\r\n");
                } else if (verb == "QUIT") {
                    say(c, "221 bye\r\n");
                    ::close(c);
                    return;
                } else
                    say(c, "250 ok\r\n");
            }
            pending.remove(0, from);
        }
        ::close(c);
    }
    int listener_ = -1;
    quint16 port_ = 0;
};

QString findProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/lib/postfix/sbin")});
}

quint16 freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// The same messages through smtplib over one connection; the time from
// connect to quit, as measured by the script itself (without the
// interpreter's start). -1 when Python could not run it.
double smtplibMs(quint16 port, int count)
{
    const QString script = QStringLiteral(
        "import smtplib, sys, time\n"
        "port, count = int(sys.argv[1]), int(sys.argv[2])\n"
        "def body(n):\n"
        "    m = 'message %d\\r\\n' % n\n"
        "    while len(m) < 5120 - 64:\n"
        "        m += 'The quick brown fox jumps over the lazy dog, again and again.\\r\\n'\n"
        "    return m\n"
        "msgs = ['From: sender@example.org\\r\\nTo: alice@example.org\\r\\nSubject: message %d\\r\\n\\r\\n' % i"
        " + body(i) for i in range(1, count + 1)]\n"
        "t = time.perf_counter()\n"
        "s = smtplib.SMTP('127.0.0.1', port)\n"
        "s.ehlo('bench')\n"
        "for m in msgs:\n"
        "    s.sendmail('sender@example.org', ['alice@example.org'], m)\n"
        "s.quit()\n"
        "print('%.1f' % ((time.perf_counter() - t) * 1000))\n");
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, QString::number(port), QString::number(count)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "smtplib: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return p.readAllStandardOutput().trimmed().toDouble();
}

// Sends count messages through one SMTP control over one connection; the
// time in ms, or -1 after printing the error.
double controlMs(const QString &address, int count)
{
    SmtpControl c;
    c.setWinsockLoaded(true);
    c.From = QStringLiteral("sender@example.org");
    c.SendTo = QStringLiteral("alice@example.org");
    c.MailServer = address;
    QElapsedTimer timer;
    timer.start();
    if (!c.setAction(SmtpControl::Connect)) {
        std::fprintf(stderr, "%s\n", qPrintable(c.ErrorText()));
        return -1;
    }
    for (int i = 1; i <= count; ++i) {
        c.Subject = QStringLiteral("message %1").arg(i);
        c.MessageText = QString::fromLatin1(body(i));
        if (!c.setAction(SmtpControl::Send)) {
            std::fprintf(stderr, "message %d: %s\n", i, qPrintable(c.ErrorText()));
            return -1;
        }
    }
    c.setAction(SmtpControl::Disconnect);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Lays count messages into a fresh queue folder and sends them with one
// queue pass (the queue listed, each header read, the log kept, the files
// deleted); the time of the pass in ms from the listing on, or -1 after
// printing what went wrong.
double queuePassMs(const QString &address, int count)
{
    QTemporaryDir queueDir;
    queueMessages(queueDir.path(), count);
    SharedState &s = shared();
    s.SMTPServers[0][0] = QStringLiteral("sender@example.org");
    s.SMTPServers[0][2] = address;
    PrintedBoxes boxes;
    setDialogs(&boxes);
    QElapsedTimer timer;
    timer.start();
    MailQueue queue;
    queue.folder = queueDir.path();
    int oldCount = 0;
    if (!queue.refresh(oldCount)) {
        std::fprintf(stderr, "the queue could not be listed\n");
        return -1;
    }
    SmtpControl queueControl;
    QuietWindow window;
    QueueSender sender(queue, queueControl, window);
    sender.SendQueue();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    setDialogs(nullptr);
    const qsizetype left = QDir(queueDir.path()).entryList(QDir::Files).size();
    if (boxes.failed || left != 0 || queue.QueueCount != count) {
        std::fprintf(stderr, "the queue pass of %d left %lld files: %s\n", count, static_cast<long long>(left),
                     qPrintable(window.status));
        return -1;
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 500;
    const int rounds = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : 7;
    // The server: postfix's smtp-sink where present, else the sink above.
    FastSink sink;
    QProcess postfixSink;
    quint16 port = 0;
    const QString sinkProgram = findProgram(QStringLiteral("smtp-sink"));
    if (!sinkProgram.isEmpty()) {
        port = freePort();
        // smtp-sink refuses to run as root unless told whom to become.
        QStringList arguments;
        if (::geteuid() == 0)
            arguments << QStringLiteral("-u") << QString::fromLatin1(::getpwnam("nobody") ? "nobody" : "daemon");
        arguments << QStringLiteral("-c") << QStringLiteral("127.0.0.1:%1").arg(port) << QStringLiteral("100");
        postfixSink.start(sinkProgram, arguments);
        postfixSink.waitForStarted();
        QThread::msleep(300);
        if (postfixSink.state() != QProcess::Running) {
            std::fprintf(stderr, "smtp-sink did not start: %s\n", postfixSink.readAllStandardError().constData());
            return 1;
        }
        std::printf("server: postfix smtp-sink\n");
    } else {
        if (!sink.start()) {
            std::fprintf(stderr, "the sink could not listen\n");
            return 1;
        }
        port = sink.port();
        std::printf("server: a sink that answers at once (postfix smtp-sink is not installed)\n");
    }
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);

    // Rounds alternate between ours and smtplib, so that both meet the
    // same load on the machine; each side's figures are the rounds' times.
    QList<double> ours, py;
    for (int round = 0; round < rounds; ++round) {
        const double ms = controlMs(address, count);
        if (ms < 0)
            return 1;
        ours.append(ms);
        const double pyMs = smtplibMs(port, count);
        if (pyMs > 0)
            py.append(pyMs);
    }
    std::printf("SMTP control: %d messages of 5 KB over one connection: %s\n", count, qPrintable(spread(ours)));

    // Queue passes at three sizes (the queue holds at most 1000 messages),
    // each round beside the bare control sending as many messages.
    const QList<int> sizes = {250, 500, 1000};
    const int queueRounds = argc > 3 ? qMax(1, QByteArray(argv[3]).toInt()) : 9;
    QList<QList<double>> passMs(sizes.size()), bareMs(sizes.size());
    for (int round = 0; round < queueRounds; ++round) {
        for (int i = 0; i < sizes.size(); ++i) {
            const double ms = queuePassMs(address, sizes[i]);
            if (ms < 0)
                return 1;
            passMs[i].append(ms);
            const double bare = controlMs(address, sizes[i]);
            if (bare < 0)
                return 1;
            bareMs[i].append(bare);
        }
    }
    // Greatest over least cost per message of the three sizes, by medians
    // and by each size's best round.
    QList<double> byMedian, byBest;
    for (int i = 0; i < sizes.size(); ++i) {
        const double perMessage = median(passMs[i]) / sizes[i];
        byMedian.append(perMessage);
        byBest.append(*std::min_element(passMs[i].begin(), passMs[i].end()) / sizes[i]);
        std::printf("Queue pass:   %4d queued messages of 5 KB (listed, sent, deleted): %s, %.3f ms a message;"
                    " bare control %.3f ms a message\n",
                    sizes[i], qPrintable(spread(passMs[i])), perMessage, median(bareMs[i]) / sizes[i]);
    }
    const auto ratio = [](const QList<double> &v) {
        return *std::max_element(v.begin(), v.end()) / *std::min_element(v.begin(), v.end());
    };
    std::printf("Queue pass:   cost per message, greatest over least of the three sizes: %.2f by medians, %.2f by"
                " best rounds\n",
                ratio(byMedian), ratio(byBest));

    if (!py.isEmpty())
        std::printf("smtplib:      %d messages of 5 KB over one connection: %s  (ours %.2f times, medians)\n",
                    count, qPrintable(spread(py)), median(ours) / median(py));
    const QString source = findProgram(QStringLiteral("smtp-source"));
    if (source.isEmpty()) {
        std::printf("smtp-source:  not installed (postfix)\n");
    } else {
        QElapsedTimer timer;
        timer.start();
        QProcess p;
        p.start(source, {QStringLiteral("-d"), QStringLiteral("-m"), QString::number(count), QStringLiteral("-l"),
                         QStringLiteral("5120"), QStringLiteral("-f"), QStringLiteral("sender@example.org"),
                         QStringLiteral("-t"), QStringLiteral("alice@example.org"), address});
        p.waitForFinished(600000);
        const qint64 ms = timer.elapsed();
        std::printf("smtp-source -d: %d messages of 5 KB over one connection in %lld ms  (ours %.2f times)\n",
                    count, static_cast<long long>(ms), median(ours) / double(ms));
    }
    if (postfixSink.state() != QProcess::NotRunning) {
        postfixSink.terminate();
        postfixSink.waitForFinished(5000);
    }
    return 0;
}
