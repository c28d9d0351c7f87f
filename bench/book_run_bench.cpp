// Benchmark, not a test: a 3-hop book run of a 20 KB text through
// MRVMin.pif, mrvdos, mrvbook, pgp and gpg, beside three bare gpg
// encryptions of the same sizes as the three layers.
#include "book_run_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace morvel;
using namespace morvel::test;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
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

    QElapsedTimer timer;
    qint64 runMs = 0;
    for (int i = 0; i < rounds; ++i) {
        folder.writeJob(network.listLines());
        QFile::remove(folder.folder.file(RunTag + ".TAG"));
        timer.start();
        folder.runLauncher(BookRunFolder::jobString(), user.path());
        runMs += timer.elapsed();
        if (folder.result().value(0) != u"MRV_BOOKSUCCESS") {
            std::fprintf(stderr, "the run failed: %s\n", qPrintable(folder.result().join(u' ')));
            return 1;
        }
    }
    QString error;
    if (!network.receive(folder.mailTo(), folder.body(), &error)) {
        std::fprintf(stderr, "delivery failed: %s\n", qPrintable(error));
        return 1;
    }

    // The three layers' plaintexts, encrypted by gpg alone to the same keys.
    qint64 bareMs = 0;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        for (const RemailerNetwork::Hop &hop : network.log())
            user.encryptTo(hop.remailer + QStringLiteral("@remailers.test"), hop.plaintext);
        bareMs += timer.elapsed();
    }
    std::printf("3-hop book run of a %lld-byte text: %.1f ms per run (%d runs)\n",
                static_cast<long long>(text.size()), double(runMs) / rounds, rounds);
    std::printf("three bare gpg encryptions of the layer sizes (");
    for (const RemailerNetwork::Hop &hop : network.log())
        std::printf(" %lld", static_cast<long long>(hop.plaintext.size()));
    std::printf(" bytes): %.1f ms per set\n", double(bareMs) / rounds);
    return 0;
}
