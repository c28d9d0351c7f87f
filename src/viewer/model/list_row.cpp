// The message list's row text.
#include "list_row.h"

#include <cmath>

namespace morvel {

namespace {

QString column(const QString &text, int width)
{
    // Cuts or blank-pads to exactly width: column("Hi", 4) gives "Hi  ".
    return text.left(width).leftJustified(width, u' ');
}

} // namespace

QString sizeColumn(double size)
{
    if (size <= 0)
        return QStringLiteral("   ");
    if (size < 1024)
        return QStringLiteral("1  ");
    if (size < 1024000)
        return column(QString::number(static_cast<qint64>(std::floor(size / 1024))), 3);
    return QStringLiteral("+++");
}

QString FormatListRow(MessageRecord &record)
{
    // Keeps only the first flag character, or a blank, plus a blank: "*R" becomes "* ".
    record.Flags = (record.Flags.isEmpty() ? QStringLiteral(" ") : record.Flags.left(1)) + u' ';
    if (record.MsgType == u"TXT") {
        record.Subject = QStringLiteral("===Text File: ") + record.FileName;
        if (record.Flags.startsWith(u'*'))
            record.Flags[0] = u' ';
    }
    // The widths 1+4+32+1+3+1+16+2 add up to 60, so the date starts at character 61.
    return record.Flags.left(1) + column(record.MsgType, 4) + column(record.Subject, 32) + u' '
           + sizeColumn(record.Size) + u' ' + column(record.Sender, 16) + QStringLiteral("  ") + record.DateText;
}

} // namespace morvel
