// Saves a large message over a file, for the test that kills a writer
// part-way: "stop BYTES" stops itself (SIGSTOP) once the file would pass
// BYTES; "whole" writes it all.
#include "message_save.h"
#include "writer_child_limit.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    using namespace morvel;
    if (argc < 3)
        return 2;
    if (std::strcmp(argv[2], "stop") == 0 && argc > 3)
        test::stopWhenAFileWouldPass(std::strtoull(argv[3], nullptr, 10));
    QString body;
    for (int i = 0; i < 20000; ++i)
        body += QStringLiteral("line %1 of a long message\n").arg(i);
    const QByteArray bytes = savedPaneBytes({QStringLiteral("Subject: big\n\n") + body, true, nullptr}, true,
                                            QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    return saveOrAppend(QString::fromLocal8Bit(argv[1]), false, bytes) ? 0 : 3;
}
