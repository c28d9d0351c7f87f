// Benchmark, not a test: fetches COUNT (default 1,000) messages of 5 KB
// from a private dovecot with one retrieval pass and prints the time, then
// lets fetchmail (BSMTP into one file) and getmail6 (into a Maildir) fetch
// the same messages from the same server, each in one run.
#include "dovecot_server.h"
#include "mail_retrieval.h"
#include "scripted_dialogs.h"
#include "shared_state.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool writePrivate(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text.toUtf8());
    return true;
}

// Runs a peer and says how long it took, or why it could not run.
QString timedRun(const QString &program, const QStringList &arguments, const QString &home, const QString &what)
{
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    run.start(program, arguments);
    run.waitForFinished(1200000);
    const qint64 ms = timer.elapsed();
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return QStringLiteral("failed (exit %1): %2")
            .arg(run.exitCode())
            .arg(QString::fromLocal8Bit(run.readAll().left(600)));
    return what + QStringLiteral(" in %1 ms").arg(ms);
}

QString runFetchmail(const DovecotServer &dovecot, const QString &work)
{
    const QString fetchmail = QStandardPaths::findExecutable(QStringLiteral("fetchmail"));
    if (fetchmail.isEmpty())
        return QStringLiteral("not installed");
    const QString out = work + QStringLiteral("/fetchmail.bsmtp");
    const QString rc = work + QStringLiteral("/fetchmailrc");
    if (!writePrivate(rc, QStringLiteral("poll localhost service %1 protocol pop3 auth password\n"
                                         "  user \"%2\" password \"%3\"\n"
                                         "  keep fetchall sslcertck sslcertfile \"%4\"\n"
                                         "  bsmtp \"%5\"\n")
                              .arg(dovecot.plainPort())
                              .arg(dovecot.user, dovecot.password, dovecot.caFile(), out)))
        return QStringLiteral("cannot write its configuration");
    const QString result =
        timedRun(fetchmail,
                 {QStringLiteral("--fetchmailrc"), rc, QStringLiteral("--idfile"), work + QStringLiteral("/fetchids"),
                  QStringLiteral("--nosyslog"), QStringLiteral("--silent")},
                 work, QStringLiteral("all messages in BSMTP form to one file (STLS)"));
    return result + QStringLiteral(", %1 bytes").arg(QFileInfo(out).size());
}

QString runGetmail(const DovecotServer &dovecot, const QString &work)
{
    const QString getmail = QStandardPaths::findExecutable(QStringLiteral("getmail"));
    if (getmail.isEmpty())
        return QStringLiteral("not installed");
    const QString maildir = work + QStringLiteral("/Maildir");
    for (const char *sub : {"cur", "new", "tmp"})
        QDir().mkpath(maildir + u'/' + QLatin1String(sub));
    // getmail6 refuses to deliver as root: it then delivers as nobody, into
    // a Maildir that nobody owns.
    QString deliverAs;
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            return QStringLiteral("runs as root and there is no user nobody");
        deliverAs = QStringLiteral("user = nobody\n");
        ::chmod(QFile::encodeName(work).constData(), 0711);
        for (const QString &dir : {QString(), QStringLiteral("/cur"), QStringLiteral("/new"), QStringLiteral("/tmp")})
            if (::chown(QFile::encodeName(maildir + dir).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                return QStringLiteral("cannot hand the Maildir to nobody");
    }
    const QString state = work + QStringLiteral("/getmail");
    QDir().mkpath(state);
    const QString rc = state + QStringLiteral("/getmailrc");
    // getmail6 speaks TLS from the start only (no STLS): the TLS port.
    if (!writePrivate(rc, QStringLiteral("[retriever]\ntype = SimplePOP3SSLRetriever\nserver = 127.0.0.1\n"
                                         "port = %1\nusername = %2\npassword = %3\nca_certs = %4\n"
                                         "[destination]\ntype = Maildir\npath = %5/\n%6"
                                         "[options]\nread_all = true\ndelete = false\nverbose = 0\n"
                                         "message_log_syslog = false\n")
                              .arg(dovecot.tlsPort())
                              .arg(dovecot.user, dovecot.password, dovecot.caFile(), maildir, deliverAs)))
        return QStringLiteral("cannot write its configuration");
    const QString result = timedRun(getmail, {QStringLiteral("--rcfile"), rc, QStringLiteral("--getmaildir"), state},
                                    work, QStringLiteral("each message into a Maildir (TLS port)"));
    return result + QStringLiteral(", %1 files").arg(QDir(maildir + QStringLiteral("/new")).entryList(QDir::Files).size());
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

    // The peers, same server, same messages (kept on the server), one run
    // each, every one delivering without a process per message: fetchmail
    // in BSMTP form to one file, getmail6 into a Maildir.
    std::printf("fetchmail: %s\n", qPrintable(runFetchmail(dovecot, work.path())));
    std::printf("getmail6:  %s\n", qPrintable(runGetmail(dovecot, work.path())));
    return 0;
}
