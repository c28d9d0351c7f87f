// Times listing a mail folder: folders of 750 and 10,000 messages of 5 KB
// as the retrieval writes them; a fresh load without an index (cold) and
// with one (warm), each beside a plain tool on the same files: head of each
// file the viewer opens (cold), cat of the index (warm).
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

    QElapsedTimer t;
    t.start();
    FolderStore cold;
    cold.LoadFolder(1, ctx);
    const double coldMs = t.nsecsElapsed() / 1e6;
    QStringList opened;
    for (const MessageRecord &r : cold.MessageList)
        opened.append(folder + u'/' + r.FileName);
    const double headMs = runTool(QStringLiteral("head"), QStringList{QStringLiteral("-q"), QStringLiteral("-n"),
                                                                      QStringLiteral("20")} + opened);
    if (!cold.SaveIndex(folder, QStringLiteral("bench")))
        std::fprintf(stderr, "index not written\n");

    t.restart();
    FolderStore warm;
    warm.LoadFolder(1, ctx);
    const double warmMs = t.nsecsElapsed() / 1e6;
    const double catMs = runTool(QStringLiteral("cat"), {folder + u'/' + FolderIndexName});

    std::printf("%6d messages, %3d listed:  cold %8.1f ms  (head of %d files %7.1f ms)   warm %7.1f ms  (cat of index %5.1f ms)  files read warm: %d\n",
                count, cold.MessageCount(), coldMs, int(opened.size()), headMs, warmMs, catMs, warm.headerReads);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int count : {750, 10000})
        bench(count);
    return 0;
}
