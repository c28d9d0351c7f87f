// Benchmark, not a test: for each COUNT (default 1,000, 4,000 and 8,000)
// messages of 5 KB on a private dovecot, one retrieval pass of ours into an
// empty Inbox beside fetchmail (BSMTP into one file) and getmail6 (into a
// Maildir) fetching the same messages from the same server, each in one
// run; which client goes first alternates, and the cost per message is
// printed for each size.
#include "dovecot_server.h"
#include "retrieval_peers.h"
#include "mail_retrieval.h"
#include "quiet_retrieval_view.h"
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

PeerRun runGetmail(const DovecotServer &dovecot, const QString &work)
{
    const QString getmail = QStandardPaths::findExecutable(QStringLiteral("getmail"));
    if (getmail.isEmpty())
        return {-1, QStringLiteral("not installed")};
    const QString maildir = work + QStringLiteral("/Maildir");
    QDir(maildir).removeRecursively();
    for (const char *sub : {"cur", "new", "tmp"})
        QDir().mkpath(maildir + u'/' + QLatin1String(sub));
    // getmail6 refuses to deliver as root: it then delivers as nobody, into
    // a Maildir that nobody owns.
    QString deliverAs;
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            return {-1, QStringLiteral("runs as root and there is no user nobody")};
        deliverAs = QStringLiteral("user = nobody\n");
        ::chmod(QFile::encodeName(work).constData(), 0711);
        for (const QString &dir : {QString(), QStringLiteral("/cur"), QStringLiteral("/new"), QStringLiteral("/tmp")})
            if (::chown(QFile::encodeName(maildir + dir).constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                return {-1, QStringLiteral("cannot hand the Maildir to nobody")};
    }
    const QString state = work + QStringLiteral("/getmail");
    QDir(state).removeRecursively();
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
        return {-1, QStringLiteral("cannot write its configuration")};
    PeerRun result = timedRun(getmail, {QStringLiteral("--rcfile"), rc, QStringLiteral("--getmaildir"), state}, work);
    if (result.ms >= 0)
        result.note = QStringLiteral("a Maildir (TLS port), %1 files; it forks a delivery child and syncs each "
                                     "message file")
                          .arg(QDir(maildir + QStringLiteral("/new")).entryList(QDir::Files).size());
    return result;
}

// One retrieval pass of ours into an empty Inbox; -1 when it failed.
qint64 runOurs(const DovecotServer &dovecot, const QString &inbox, int count)
{
    QDir(inbox).removeRecursively();
    resetSharedState();
    SharedState &s = shared();
    s.ProgramDir = QFileInfo(inbox).path();
    s.RetText[1] = inbox;
    s.POPAccounts[0] = {dovecot.plainServer(), dovecot.user, dovecot.password, QStringLiteral(" 1"),
                        QStringLiteral(" 1"), QStringLiteral(" 10"), QStringLiteral(" 0")};
    s.POPMinutes[0] = -1;
    PopClient client;
    QuietRetrievalView view;
    MailRetrieval retrieval(client, view);
    QElapsedTimer timer;
    timer.start();
    retrieval.CheckMail();
    const qint64 ms = timer.elapsed();
    const auto files = QDir(inbox).entryList({QStringLiteral("*.ML0")}, QDir::Files).size();
    if (files != count) {
        std::fprintf(stderr, "retrieval failed (%lld files):\n%s\n", static_cast<long long>(files),
                     qPrintable(s.RetrievalLog));
        return -1;
    }
    return ms;
}

QString perMessage(qint64 ms, int count)
{
    return ms < 0 ? QStringLiteral("     -     ") : QStringLiteral("%1 ms/msg").arg(double(ms) / count, 6, 'f', 3);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QByteArray(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {1000, 4000, 8000};
    test::ScriptedDialogs boxes; // any box would mean a failed run
    setDialogs(&boxes);

    struct Row {
        int count;
        qint64 ours[2], fetchmail[2], getmail;
    };
    QList<Row> rows;
    for (qsizetype k = 0; k < counts.size(); ++k) {
        const int count = counts[k];
        DovecotServer dovecot;
        if (!startWithMessages(dovecot, count))
            return 1;
        dovecot.trustTestCa();
        QTemporaryDir work;
        const QString inbox = work.path() + QStringLiteral("/Inbox");
        // Two rounds: ours first, then fetchmail first.
        Row row{count, {-1, -1}, {-1, -1}, -1};
        for (int round = 0; round < 2; ++round) {
            const bool oursFirst = round == 0;
            if (oursFirst)
                row.ours[round] = runOurs(dovecot, inbox, count);
            const PeerRun f = runFetchmail(dovecot, work.path());
            row.fetchmail[round] = f.ms;
            if (f.ms < 0 || round == 0)
                std::printf("%5d  fetchmail: %s\n", count, qPrintable(f.note));
            // getmail6 at the first size only: its cost per message is
            // its fork and sync, and at the larger sizes it takes minutes.
            if (round == 0 && k == 0) {
                const PeerRun g = runGetmail(dovecot, work.path());
                row.getmail = g.ms;
                std::printf("%5d  getmail6:  %s\n", count, qPrintable(g.note));
            }
            if (!oursFirst)
                row.ours[round] = runOurs(dovecot, inbox, count);
            if (row.ours[round] < 0 || !boxes.shown().isEmpty())
                return 1;
        }
        rows << row;
        std::printf("%5d  ours %lld / %lld ms, fetchmail %lld / %lld ms, getmail6 %lld ms\n", count,
                    static_cast<long long>(row.ours[0]), static_cast<long long>(row.ours[1]),
                    static_cast<long long>(row.fetchmail[0]), static_cast<long long>(row.fetchmail[1]),
                    static_cast<long long>(row.getmail));
        std::fflush(stdout);
    }
    std::printf("\nCost per message (ours: STLS, a file each, kept on the server; best of two rounds):\n");
    std::printf("  count   ours           fetchmail      getmail6\n");
    for (const Row &r : rows) {
        const auto best = [](const qint64 (&t)[2]) {
            return t[0] < 0 ? t[1] : t[1] < 0 ? t[0] : std::min(t[0], t[1]);
        };
        std::printf("  %5d   %s   %s   %s\n", r.count, qPrintable(perMessage(best(r.ours), r.count)),
                    qPrintable(perMessage(best(r.fetchmail), r.count)), qPrintable(perMessage(r.getmail, r.count)));
    }
    return 0;
}
