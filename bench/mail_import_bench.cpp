// The import benchmark's two halves: "make FILE COUNT" writes a Unix
// mailbox of COUNT messages of about 5 KB (streamed, never held whole);
// "import FILE FOLDER" imports it into FOLDER as the viewer does and prints
// the time, the number of messages and this process's peak memory.
#include "mail_import.h"
#include "mailbox_addresses.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <sys/resource.h>

using namespace morvel;

namespace {

int make(const QString &path, int count)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    QByteArray body;
    for (int line = 0; body.size() < 5000; ++line)
        body += "Line " + QByteArray::number(line) + " of a message body that fills about five kilobytes.\n";
    for (int i = 0; i < count; ++i) {
        QByteArray entry = "From " + RetrievalFromAddress.toLatin1() + " Tue Dec  1 10:00:00 2026\n";
        entry += "From: sender" + QByteArray::number(i % 97) + "@example.org\nTo: me@example.org\n";
        entry += "Subject: message " + QByteArray::number(i) + "\nDate: Tue, 1 Dec 2026 10:00:00 -0000\n\n";
        entry += body;
        if (i % 10 == 0)
            entry += ">From a quoted line\n";
        entry += "\n";
        if (out.write(entry) != entry.size())
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"make")
        return make(args[2], args[3].toInt());
    if (args.size() != 4 || args[1] != u"import") {
        std::fprintf(stderr, "usage: %s make FILE COUNT | import FILE FOLDER\n", argv[0]);
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    const ImportOutcome outcome = importMailFile(args[2], UnixMailboxPass, args[3], {});
    const double seconds = timer.elapsed() / 1000.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    if (!outcome.result) {
        std::fprintf(stderr, "import failed: %s\n", qPrintable(outcome.result.errorString));
        return 1;
    }
    std::printf("morvel import:  %6d messages  %7.2f s  peak memory %6ld KB\n", outcome.count, seconds,
                usage.ru_maxrss);
    return 0;
}
