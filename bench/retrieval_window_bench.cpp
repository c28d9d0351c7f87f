// Benchmark, not a test: the retrieval as the user runs it. For each COUNT
// (default 1,000, 3,000 and 6,000) messages of 5 KB on a private dovecot,
// the installed program starts with a profile of one automatic account,
// checks it at start and fetches every message over STLS into its Inbox,
// one file each, kept on the server; fetchmail delivers the same messages
// in BSMTP form to one file. Both run in the same sitting against the same
// server: one untimed pass of each first (dovecot's cold start), then
// ROUNDS timed rounds, which of the two goes first alternating.
//
// Ours is timed from the program's start until the last message file is
// in place (renamed to its ".ML0" name once written and synced), seen
// through inotify on the Inbox; the program is then ended
// with SIGTERM. It runs in a mount namespace of its own where
// /etc/ssl/certs holds the test CA (the system's trust store is not
// touched), so it needs root or unprivileged user namespaces.
//
// Arguments: the installed program folder, then the counts.
// Environment: ROUNDS (default 3); the program runs on the display the
// benchmark has (QT_QPA_PLATFORM=offscreen when there is none).
#include "dovecot_server.h"
#include "retrieval_peers.h"
#include "rounds.h"
#include "shared_state.h"
#include "text_helpers.h"
#include "user_profile_writer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

using namespace morvel;
using namespace morvel::test;

namespace {

// A folder of trusted certificates holding only the test CA, in the hashed
// form OpenSSL looks certificates up by.
bool makeTrustFolder(const DovecotServer &dovecot, const QString &folder)
{
    QDir().mkpath(folder);
    QProcess hash;
    hash.start(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-hash"), QStringLiteral("-noout"),
                                           QStringLiteral("-in"), dovecot.caFile()});
    if (!hash.waitForFinished(10000) || hash.exitCode() != 0)
        return false;
    const QString name = QString::fromLatin1(hash.readAllStandardOutput().trimmed()) + QStringLiteral(".0");
    QFile::remove(folder + u'/' + name);
    return QFile::copy(dovecot.caFile(), folder + u'/' + name);
}

// The profile the program starts with: the defaults, one automatic account
// that keeps its mail on the server, the Inbox, and no decryption after the
// pass. The defaults' folders (books, nym books, queue, work) lie in the
// benchmark's own folder, so the program makes nothing outside it.
bool writeProfile(const DovecotServer &dovecot, const QString &path, const QString &inbox, const QString &folder)
{
    resetSharedState();
    SharedState &s = shared();
    s.ProgramDir = StripSlash(folder);
    putDefaults(DefaultsFor::StartUp);
    s.AppVersion = QStringLiteral("1.3.6");
    s.POPAccounts[0] = {dovecot.plainServer(), dovecot.user, dovecot.password, QStringLiteral(" 1"),
                        QStringLiteral(" 1"), QStringLiteral(" 10"), QStringLiteral(" 0")};
    s.RetText[1] = inbox;
    s.RetCheck[8] = 0;
    return static_cast<bool>(writeUserProfile(path, s, {0, 0, 9600, 7200})); // twips
}

// Waits until the Inbox holds count message files, each renamed into
// place after its writing; the milliseconds from start, or -1 (with the
// reason printed).
qint64 waitForInbox(const QString &inbox, int count, const QElapsedTimer &since, QProcess &program)
{
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0 || ::inotify_add_watch(fd, QFile::encodeName(inbox).constData(), IN_MOVED_TO) < 0) {
        std::fprintf(stderr, "inotify on %s failed\n", qPrintable(inbox));
        return -1;
    }
    int placed = 0;
    qint64 ms = -1;
    const QDeadlineTimer deadline(600000);
    alignas(inotify_event) char buffer[64 * 1024];
    while (ms < 0 && !deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) {
            if (program.state() == QProcess::NotRunning || program.waitForFinished(0))
                break;
            continue;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            if (e->len > 0 && QByteArray(e->name).endsWith(".ML0"))
                ++placed;
            at += static_cast<ssize_t>(sizeof(inotify_event)) + e->len;
        }
        // A rename is counted per file written; the listing confirms it.
        if (placed >= count &&
            QDir(inbox).entryList({QStringLiteral("*.ML0")}, QDir::Files).size() >= count)
            ms = since.elapsed();
    }
    ::close(fd);
    if (ms < 0)
        std::fprintf(stderr, "the program did not fill its Inbox (%d of %d files in place)\n", placed, count);
    return ms;
}

// One start of the installed program with its check at start; -1 when the
// Inbox did not fill.
qint64 runOurs(const QString &programFolder, const QString &profile, const QString &trust, const QString &inbox,
               int count)
{
    QDir(inbox).removeRecursively();
    QDir().mkpath(inbox);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // unshare execs the shell, and the shell the program: its pid stays.
    const QStringList arguments = {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                                   QStringLiteral("sh"), QStringLiteral("-c"),
                                   QStringLiteral("mount --bind \"$1\" /etc/ssl/certs && exec \"$2\" \"$3\""),
                                   QStringLiteral("sh"), trust, programFolder + QStringLiteral("/morvel"), profile};
    QElapsedTimer timer;
    timer.start();
    program.start(QStringLiteral("unshare"), arguments);
    const qint64 ms = program.waitForStarted(10000) ? waitForInbox(inbox, count, timer, program) : -1;
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER [COUNT...]\n", argv[0]);
        return 2;
    }
    const QString programFolder = QString::fromLocal8Bit(argv[1]);
    QList<int> counts;
    for (int i = 2; i < argc; ++i)
        counts << QByteArray(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {1000, 3000, 6000};
    const int rounds = qMax(1, qEnvironmentVariableIntValue("ROUNDS") ?: 3);

    struct Row {
        int count;
        QList<double> ours, fetchmail, ratio;
    };
    QList<Row> rows;
    for (const int count : counts) {
        DovecotServer dovecot;
        if (!startWithMessages(dovecot, count))
            return 1;
        QTemporaryDir work;
        const QString inbox = work.path() + QStringLiteral("/Inbox");
        const QString profile = work.path() + QStringLiteral("/Bench.MRV");
        const QString trust = work.path() + QStringLiteral("/certs");
        if (!makeTrustFolder(dovecot, trust) || !writeProfile(dovecot, profile, inbox, work.path())) {
            std::fprintf(stderr, "cannot prepare the program's trust folder or profile\n");
            return 1;
        }
        // The untimed pass of each.
        if (runOurs(programFolder, profile, trust, inbox, count) < 0)
            return 1;
        const PeerRun warm = runFetchmail(dovecot, work.path());
        if (warm.ms < 0) {
            std::fprintf(stderr, "fetchmail: %s\n", qPrintable(warm.note));
            return 1;
        }
        Row row{count, {}, {}, {}};
        for (int round = 0; round < rounds; ++round) {
            qint64 ours = -1;
            if (round % 2 == 0)
                ours = runOurs(programFolder, profile, trust, inbox, count);
            const PeerRun f = runFetchmail(dovecot, work.path());
            if (round % 2 == 1)
                ours = runOurs(programFolder, profile, trust, inbox, count);
            if (ours < 0 || f.ms < 0) {
                std::fprintf(stderr, "round %d failed: %s\n", round, qPrintable(f.note));
                return 1;
            }
            row.ours << double(ours);
            row.fetchmail << double(f.ms);
            row.ratio << double(ours) / double(qMax<qint64>(1, f.ms));
            std::printf("%5d  round %d: ours %lld ms, fetchmail %lld ms, ratio %.2f\n", count, round,
                        static_cast<long long>(ours), static_cast<long long>(f.ms), row.ratio.last());
            std::fflush(stdout);
        }
        rows << row;
    }
    std::printf("\nThe installed program (start, check at start, a file each, kept on the server) beside\n"
                "fetchmail (BSMTP into one file), same dovecot, same sitting; medians of the rounds:\n");
    std::printf("  count   ours ms/msg   fetchmail ms/msg   ratio (median of the rounds' ratios)\n");
    for (const Row &r : rows)
        std::printf("  %5d   %11.3f   %16.3f   %.2f\n", r.count, bench::median(r.ours) / r.count,
                    bench::median(r.fetchmail) / r.count, bench::median(r.ratio));
    return 0;
}
