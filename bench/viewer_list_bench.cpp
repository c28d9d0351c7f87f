// Times listing a mail folder: folders of 750 and 10,000 messages of 5 KB
// as the retrieval writes them; a fresh load without an index (cold) and
// with one (warm). Beside the cold load: `ls -t` of the folder plus head of
// each file the viewer opens; beside the warm load: cat of the index plus
// `ls -U` of the folder, and the same two steps done in this process (the
// index read and parsed, the folder listed once). Each figure is the best
// of five.
#include "folder_index.h"
#include "folder_load.h"
#include "mailbox_addresses.h"
#include "mbox_quoting.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace morvel;

namespace {

QByteArray message(int i)
{
    QByteArray m = envelopeLine(RetrievalFromAddress, QDateTime(QDate(2026, 12, 1), QTime(10, 0)).addSecs(i));
    QByteArray text = "From: \"Sender " + QByteArray::number(i) + "\" <s@example.org>\r\nSubject: Message "
                      + QByteArray::number(i) + "\r\nDate: Tue, 1 Dec 2026 10:00:00 -0000\r\n\r\n";
    while (text.size() < 5000)
        text += "The quick brown fox jumps over the lazy dog, line after line of body.\r\n";
    return m + mboxrdQuote(text.left(5000));
}

double runTool(const QString &program, const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e6;
}

template <class F>
double best(F f)
{
    double out = 1e18;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        out = std::min(out, t.nsecsElapsed() / 1e6);
    }
    return out;
}

template <class F>
double bestTool(F f)
{
    double out = 1e18;
    for (int i = 0; i < 5; ++i)
        out = std::min(out, f());
    return out;
}

void bench(int count)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    for (int i = 0; i < count; ++i) {
        QFile f(folder + QStringLiteral("/M%1.ML0").arg(i, 7, 10, QChar(u'0')));
        f.open(QIODevice::WriteOnly);
        f.write(message(i));
        f.close();
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime(QDate(2026, 12, 1), QTime(10, 0)).addSecs(i), QFileDevice::FileModificationTime);
    }
    FolderLoadContext ctx;
    ctx.currentFolder = ctx.inboxFolder = folder;

    FolderStore cold;
    int coldReads = 0;
    const double coldMs = best([&] {
        cold = FolderStore();
        cold.LoadFolder(1, ctx);
        coldReads = cold.headerReads;
    });
    QStringList opened;
    for (const MessageRecord &r : cold.MessageList)
        opened.append(folder + u'/' + r.FileName);
    const double lsTimeMs = bestTool([&] { return runTool(QStringLiteral("ls"), {QStringLiteral("-t"), folder}); });
    const double headMs = bestTool([&] {
        return runTool(QStringLiteral("head"), QStringList{QStringLiteral("-q"), QStringLiteral("-n"),
                                                           QStringLiteral("20")} + opened);
    });
    if (!cold.SaveIndex(folder, QStringLiteral("bench")))
        std::fprintf(stderr, "index not written\n");

    int warmReads = -1, warmLooks = -1;
    const double warmMs = best([&] {
        FolderStore warm;
        warm.LoadFolder(1, ctx);
        warmReads = warm.headerReads;
        warmLooks = warm.fileLooks;
    });
    const QString index = folder + u'/' + FolderIndexName;
    const double catMs = bestTool([&] { return runTool(QStringLiteral("cat"), {index}); });
    const double lsMs = bestTool([&] { return runTool(QStringLiteral("ls"), {QStringLiteral("-U"), folder}); });
    const double indexMs = best([&] { readFolderIndexFile(index); });
    const double listMs = best([&] { FolderListing listing(folder); });

    std::printf("%6d messages, %3d listed\n", count, cold.MessageCount());
    std::printf("  cold (no index): %7.1f ms, %d files read   ls -t + head of the %d listed files: %.1f + %.1f = %.1f ms\n",
                coldMs, coldReads, int(opened.size()), lsTimeMs, headMs, lsTimeMs + headMs);
    std::printf("  warm (index):    %7.1f ms, %d files read, %d looked at   cat of the index + ls -U: %.1f + %.1f = %.1f ms\n",
                warmMs, warmReads, warmLooks, catMs, lsMs, catMs + lsMs);
    std::printf("                                          in this process, index read + one listing: %.1f + %.1f = %.1f ms"
                "  (warm load %.2f times that)\n",
                indexMs, listMs, indexMs + listMs, warmMs / (indexMs + listMs));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int count : {750, 10000})
        bench(count);
    return 0;
}
