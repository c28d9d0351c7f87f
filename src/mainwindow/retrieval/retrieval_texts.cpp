// The retrieval's number and date texts.
#include "retrieval_texts.h"

#include "clock.h"
#include "date_forms.h"
#include "vb_number.h"

#include <QLocale>

namespace morvel {

QString logStamp()
{
    const QDateTime t = now();
    return mediumDate(t.date()) + u' ' + mediumTime(t.time());
}

QString numText(long long n)
{
    return vbStr(static_cast<double>(n));
}

QString kiloText(qint64 bytes)
{
    return QString::number(bytes / 1024);
}

QByteArray envelopeLine(const QString &address, const QDateTime &when)
{
    const QString stamp = QLocale::c().toString(when, QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
    return (QStringLiteral("From ") + address + u' ' + stamp + CrLf).toUtf8();
}

} // namespace morvel
