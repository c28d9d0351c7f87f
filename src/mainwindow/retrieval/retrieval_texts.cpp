// The retrieval's number and date texts.
#include "retrieval_texts.h"

#include "clock.h"
#include "date_forms.h"
#include "vb_number.h"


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

} // namespace morvel
