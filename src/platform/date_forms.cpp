#include "date_forms.h"

#include <QLocale>

namespace morvel {

namespace {
const QLocale &us()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}
} // namespace

QString mediumDate(const QDate &date)
{
    return us().toString(date, QStringLiteral("dd-MMM-yy"));
}

QString mediumTime(const QTime &time)
{
    return us().toString(time, QStringLiteral("hh:mm AP"));
}

QString longTime(const QTime &time)
{
    return us().toString(time, QStringLiteral("h:mm:ss AP"));
}

QString shortDate(const QDate &date)
{
    return us().toString(date, QStringLiteral("M/d/yyyy"));
}

QString longDate(const QDate &date)
{
    return us().toString(date, QStringLiteral("dddd, MMMM d, yyyy"));
}

QString shortTime(const QTime &time)
{
    return us().toString(time, QStringLiteral("HH:mm"));
}

QString generalDate(const QDateTime &value)
{
    // A date-time value at midnight prints as the date alone.
    if (value.time() == QTime(0, 0))
        return shortDate(value.date());
    return shortDate(value.date()) + u' ' + longTime(value.time());
}

QDateTime parseDateText(const QString &text)
{
    const QString t = text.simplified();
    if (t.isEmpty())
        return {};
    static const char *const dateTimeForms[] = {
        "M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm",
        "dd-MMM-yy h:mm:ss AP", "dd-MMM-yy hh:mm AP", "d-MMM-yyyy h:mm:ss AP",
    };
    for (const char *form : dateTimeForms) {
        QDateTime v = us().toDateTime(t, QString::fromLatin1(form));
        if (v.isValid()) {
            if (v.date().year() < 1930 && QString::fromLatin1(form).contains(u"yy") && !QString::fromLatin1(form).contains(u"yyyy"))
                v = v.addYears(100);
            return v;
        }
    }
    static const char *const dateForms[] = {"M/d/yyyy", "M/d/yy", "dd-MMM-yy", "d-MMM-yyyy", "yyyy-MM-dd"};
    for (const char *form : dateForms) {
        QDate d = us().toDate(t, QString::fromLatin1(form));
        if (d.isValid()) {
            // Two-digit years read as 1930..2029, the Windows default window.
            if (!QString::fromLatin1(form).contains(u"yyyy") && d.year() < 1930)
                d = d.addYears(100);
            return QDateTime(d, QTime(0, 0));
        }
    }
    for (const char *form : {"h:mm:ss AP", "h:mm AP", "H:mm:ss", "H:mm"}) {
        const QTime tm = us().toTime(t, QString::fromLatin1(form));
        if (tm.isValid())
            return QDateTime(QDate(1899, 12, 30), tm);
    }
    return {};
}

} // namespace morvel
