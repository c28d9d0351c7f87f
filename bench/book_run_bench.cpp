// Benchmark, not a test: a 3-hop book run of a 20 KB text through
// MRVMin.pif, mrvdos, mrvbook, pgp and gpg, beside three bare gpg
// encryptions of the same sizes as the three layers, in alternating rounds
// (medians printed), with a breakdown:
// the three layers through pgp alone, the start of mrvbook on empty input,
// and (with strace) the programs one run starts.
#include "book_run_fixture.h"
#include "rounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

using namespace morvel;
using namespace morvel::test;

using morvel::bench::median;
using morvel::bench::spread;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    TempFolder mailboxes;
    RemailerNetwork network({"alpha", "beta", "gamma"}, mailboxes.path());
    GpgHome user("mbb", {}, 120000);
    for (const QString name : {"alpha", "beta", "gamma"})
        user.run({"--import"}, network.publicKey(name));

    QString text;
    while (text.size() < 20 * 1024)
        text += QStringLiteral("A line of the benchmark letter, long enough to be ordinary text.\r\n");
    BookRunFolder folder;
    folder.writeBook(plainBook({chainEntry("gamma"), chainEntry("beta"), chainEntry("alpha")}, text));

    // Each round times one run, then the three layers' plaintexts encrypted
    // by gpg alone to the same keys, then the same three layers through pgp
    // as the book worker runs it (a filter, one run a layer); the rounds
    // alternate so that all three meet the same load on the machine.
    QElapsedTimer timer;
    QList<double> runs, bares, layered;
    for (int i = 0; i < rounds; ++i) {
        folder.writeJob(network.listLines());
        QFile::remove(folder.folder.file(RunTag + ".TAG"));
        timer.start();
        folder.runLauncher(BookRunFolder::jobString(), user.path());
        runs.append(double(timer.nsecsElapsed()) / 1e6);
        if (folder.result().value(0) != u"MRV_BOOKSUCCESS") {
            std::fprintf(stderr, "the run failed: %s\n", qPrintable(folder.result().join(u' ')));
            return 1;
        }
        if (i == 0) {
            QString error;
            if (!network.receive(folder.mailTo(), folder.body(), &error)) {
                std::fprintf(stderr, "delivery failed: %s\n", qPrintable(error));
                return 1;
            }
        }
        timer.start();
        for (const RemailerNetwork::Hop &hop : network.log())
            user.encryptTo(hop.remailer + QStringLiteral("@remailers.test"), hop.plaintext);
        bares.append(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        for (const RemailerNetwork::Hop &hop : network.log()) {
            QProcess p;
            p.setProcessEnvironment(folder.environment(user.path()));
            p.start(folder.folder.file(QStringLiteral("pgp")),
                    {QStringLiteral("+armorlines=0"), QStringLiteral("+batchmode"), QStringLiteral("-feat"),
                     QStringLiteral("--"), hop.remailer + QStringLiteral("@remailers.test")});
            p.write(hop.plaintext);
            p.closeWriteChannel();
            p.waitForFinished(-1);
            if (p.exitCode() != 0 || p.readAllStandardOutput().isEmpty()) {
                std::fprintf(stderr, "pgp failed: %s\n", p.readAllStandardError().constData());
                return 1;
            }
        }
        layered.append(double(timer.nsecsElapsed()) / 1e6);
    }
    // The book worker's own start: empty input, it ends at once.
    const auto startMs = [&](const QString &program) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < rounds * 4; ++i) {
            QProcess p;
            p.start(program, {});
            p.closeWriteChannel();
            p.waitForFinished(-1);
        }
        return double(t.elapsed()) / (rounds * 4);
    };
    const double mrvbookStart = startMs(folder.folder.file(QStringLiteral("mrvbook")));
    const double trueStart = startMs(QStringLiteral("/bin/true"));

    const double run = median(runs), bare = median(bares), layers = median(layered);
    std::printf("3-hop book run of a %lld-byte text: %s\n", static_cast<long long>(text.size()),
                qPrintable(spread(runs, 1)));
    std::printf("three bare gpg encryptions of the layer sizes (");
    for (const RemailerNetwork::Hop &hop : network.log())
        std::printf(" %lld", static_cast<long long>(hop.plaintext.size()));
    std::printf(" bytes): %s; the run takes %.2f times that\n", qPrintable(spread(bares, 1)), run / bare);
    std::printf("breakdown of a run (medians):\n");
    std::printf("  gpg encrypting the three layers        %7.1f ms\n", bare);
    std::printf("  pgp around them (three starts)         %7.1f ms\n", layers - bare);
    std::printf("  mrvbook's start (empty input)          %7.1f ms  (/bin/true: %.1f ms)\n", mrvbookStart,
                trueStart);
    std::printf("  the rest: launcher, mrvdos, mrvbook's  %7.1f ms\n", run - layers - mrvbookStart);
    std::printf("  own work, files\n");

    // The programs one run starts, counted from its exec calls.
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty()) {
        std::printf("programs started per run: strace is not installed\n");
        return 0;
    }
    folder.writeJob(network.listLines());
    QFile::remove(folder.folder.file(RunTag + ".TAG"));
    const QString trace = folder.folder.file(QStringLiteral("exec.trace"));
    QProcess traced;
    traced.setProcessEnvironment(folder.environment(user.path()));
    traced.start(strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                          QStringLiteral("trace=execve"), QStringLiteral("-e"), QStringLiteral("signal=none"),
                          QStringLiteral("-o"), trace, folder.folder.file(QStringLiteral("MRVMin.pif"))});
    traced.write(BookRunFolder::jobString());
    traced.closeWriteChannel();
    traced.waitForFinished(-1);
    QMap<QString, int> started;
    QFile log(trace);
    if (log.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : log.readAll().split('\n')) {
            const qsizetype at = line.indexOf("execve(\"");
            if (at < 0 || line.contains("= -1 "))
                continue;
            const QByteArray path = line.mid(at + 8, line.indexOf('"', at + 8) - at - 8);
            ++started[QString::fromLocal8Bit(path.mid(path.lastIndexOf('/') + 1))];
        }
    }
    std::printf("programs started by one run:");
    for (auto it = started.cbegin(); it != started.cend(); ++it)
        std::printf(" %s x%d", qPrintable(it.key()), it.value());
    std::printf("\n");
    return 0;
}
