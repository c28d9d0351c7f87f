// Benchmark, not a test: fetches 1,000 messages of 5 KB from a private
// dovecot with one retrieval pass and prints the time, then lets fetchmail
// fetch the same messages from the same server into an mbox in one run.
#include "dovecot_server.h"
#include "mail_retrieval.h"
#include "scripted_dialogs.h"
#include "shared_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace morvel;
using namespace morvel::test;

namespace {

struct QuietView final : RetrievalView {
    QString status;
    qint64 max = 1;
    QString statusText() const override { return status; }
    void setStatusText(const QString &text) override { status = text; }
    void repaintStatus() override {}
    void setProgressVisible(bool) override {}
    void setProgressMax(qint64 m) override { max = m; }
    qint64 progressMax() const override { return max; }
    void setProgressValue(qint64) override {}
    void setBusyPointer(bool) override {}
    void setNewMailIcon(bool) override {}
    void startCheckTimer() override {}
    void setMinuteTimer(bool) override {}
    void startDecryptTimer() override {}
    void announceToViewer(const QString &) override {}
    void autoStatsCheck() override {}
    void startQueueSend() override {}
};

QByteArray message(int n)
{
    QByteArray m = "From: sender@example.org\r\nTo: alice@example.org\r\nSubject: message " + QByteArray::number(n) +
                   "\r\n\r\n";
    while (m.size() < 5120 - 64)
        m += "The quick brown fox jumps over the lazy dog, again and again.\r\n";
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    test::ScriptedDialogs boxes; // any box would mean a failed run
    setDialogs(&boxes);

    DovecotServer dovecot;
    for (int i = 1; i <= count; ++i)
        dovecot.addMessage(message(i));
    if (!dovecot.start()) {
        std::fprintf(stderr, "dovecot: %s\n", qPrintable(dovecot.lastError()));
        return 1;
    }
    dovecot.trustTestCa();

    QTemporaryDir work;
    resetSharedState();
    SharedState &s = shared();
    s.ProgramDir = work.path();
    s.RetText[1] = work.path() + QStringLiteral("/Inbox");
    s.POPAccounts[0] = {dovecot.plainServer(), dovecot.user, dovecot.password, QStringLiteral(" 1"),
                        QStringLiteral(" 1"), QStringLiteral(" 10"), QStringLiteral(" 0")};
    s.POPMinutes[0] = -1;

    PopClient client;
    QuietView view;
    MailRetrieval retrieval(client, view);
    QElapsedTimer timer;
    timer.start();
    retrieval.CheckMail();
    const qint64 ours = timer.elapsed();
    const auto files = QDir(s.RetText[1]).entryList({QStringLiteral("*.ML0")}, QDir::Files).size();
    std::printf("morvel:    %lld messages of 5 KB (STLS) in %lld ms\n", static_cast<long long>(files),
                static_cast<long long>(ours));
    if (files != count || !boxes.shown().isEmpty()) {
        std::fprintf(stderr, "retrieval failed:\n%s\n", qPrintable(s.RetrievalLog));
        return 1;
    }

    // fetchmail, same server, same messages (kept on the server), one run.
    const QString fetchmail = QStandardPaths::findExecutable(QStringLiteral("fetchmail"));
    if (fetchmail.isEmpty()) {
        std::printf("fetchmail: not installed\n");
        return 0;
    }
    const QString mbox = work.path() + QStringLiteral("/fetchmail.mbox");
    const QString rc = work.path() + QStringLiteral("/fetchmailrc");
    QFile rcFile(rc);
    if (!rcFile.open(QIODevice::WriteOnly))
        return 1;
    rcFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    rcFile.write(QStringLiteral("poll localhost service %1 protocol pop3 auth password\n"
                                "  user \"%2\" password \"%3\"\n"
                                "  keep fetchall sslcertck sslcertfile \"%4\"\n"
                                "  mda \"/bin/cat >> %5\"\n")
                     .arg(dovecot.plainPort())
                     .arg(dovecot.user, dovecot.password, dovecot.caFile(), mbox)
                     .toUtf8());
    rcFile.close();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), work.path());
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    timer.restart();
    run.start(fetchmail, {QStringLiteral("--fetchmailrc"), rc, QStringLiteral("--idfile"),
                          work.path() + QStringLiteral("/fetchids"), QStringLiteral("--nosyslog"),
                          QStringLiteral("--silent")});
    run.waitForFinished(600000);
    const qint64 theirs = timer.elapsed();
    QFile out(mbox);
    const qint64 bytes = out.size();
    std::printf("fetchmail: exit %d, %lld bytes into an mbox (STLS) in %lld ms\n", run.exitCode(),
                static_cast<long long>(bytes), static_cast<long long>(theirs));
    if (run.exitCode() != 0)
        std::printf("%s\n", run.readAll().constData());
    return 0;
}
