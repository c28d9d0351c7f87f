/*
 * Builds the CRLF blocks that report a run's outcome in the job file. A success block is the part
 * marker, MRV_BOOKSUCCESS, two lines and the status. An error block adds the message lines, a
 * second marker and two flattened detail lines. runResultBlock picks between the two, and
 * appendToJobFile appends the block.
 */
#include "result_block.h"

#include "job_file.h"
#include "line_forms.h"
#include "text_file.h"

#include <QFile>

namespace mrvbook {

QByteArray successBlock(const QString &line1, const QString &line2, const QString &status)
{
    morvel::CrLfWriter w;
    w.line(NextPartLine).line(QStringLiteral("MRV_BOOKSUCCESS")).line(line1).line(line2).line(status);
    return w.bytes();
}

QByteArray errorBlock(const QString &line1, const QString &line2, const QStringList &message, const QString &detailB,
                      const QString &detailC)
{
    morvel::CrLfWriter w;
    w.line(NextPartLine).line(QStringLiteral("MRV_BOOKERROR")).line(line1).line(line2);
    // A message line that were the marker would end the message early.
    for (const QString &line : message)
        w.line(line == NextPartLine ? QStringLiteral(" ") + line : line);
    // The second marker ends the message. Each detail is passed through singleLine so it stays on
    // one line.
    w.line(NextPartLine).line(morvel::singleLine(detailB)).line(morvel::singleLine(detailC));
    return w.bytes();
}

QString firstLines(const QString &text, int count)
{
    // With count 2, "a\nb\nc" gives "a / b".
    return text.split(u'\n').mid(0, count).join(QStringLiteral(" / "));
}

QByteArray runResultBlock(const RunError *failed, const QString &status)
{
    if (failed)
        return errorBlock(QStringLiteral("mrvbook"), failed->detailB, failed->message, failed->detailB,
                          failed->detailC);
    return successBlock(QStringLiteral("mrvbook"), QStringLiteral("Version ") + WorkerVersion, status);
}

bool appendToJobFile(const QString &runFile, const QByteArray &block)
{
    QFile f(runFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // False when the write was short or the flush failed. Any bytes already written stay in the
    // file.
    const bool ok = f.write(block) == block.size();
    return f.flush() && ok;
}

} // namespace mrvbook
