#include "vb_number.h"

#include <cmath>
#include <limits>

namespace morvel {

namespace {
QString plainNumber(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    QString s = QString::number(value, 'g', 15);
    // Str drops the zero before the decimal point: 0.5 -> ".5".
    if (s.startsWith(u"0."))
        s.remove(0, 1);
    else if (s.startsWith(u"-0."))
        s.remove(1, 1);
    return s;
}
} // namespace

QString vbStr(double value)
{
    const QString s = plainNumber(value);
    return value < 0 ? s : u' ' + s;
}

QString vbFileNumber(double value)
{
    return vbStr(value) + u' ';
}

double vbVal(const QString &text)
{
    // Val skips blanks, tabs and line feeds anywhere in the number.
    QString s;
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s.append(c);

    if (s.startsWith(u"&H", Qt::CaseInsensitive) || s.startsWith(u"&O", Qt::CaseInsensitive)) {
        const int base = s.at(1).toUpper() == u'H' ? 16 : 8;
        long long v = 0;
        for (qsizetype i = 2; i < s.size(); ++i) {
            const int d = s.at(i).digitValue() >= 0 && s.at(i).digitValue() < base
                              ? s.at(i).digitValue()
                              : (base == 16 && s.at(i).isLetter() && s.at(i).toLower() <= u'f'
                                     ? s.at(i).toLower().unicode() - u'a' + 10
                                     : -1);
            if (d < 0)
                break;
            v = v * base + d;
        }
        return static_cast<double>(v);
    }

    qsizetype i = 0;
    QString num;
    if (i < s.size() && (s.at(i) == u'-' || s.at(i) == u'+'))
        num.append(s.at(i++));
    bool digits = false, dot = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isDigit() && c.unicode() < 128) {
            num.append(c);
            digits = true;
        } else if (c == u'.' && !dot) {
            num.append(c);
            dot = true;
        } else {
            break;
        }
    }
    if (digits && i < s.size() && (s.at(i) == u'e' || s.at(i) == u'E' || s.at(i) == u'd' || s.at(i) == u'D')) {
        QString exp = QStringLiteral("e");
        qsizetype j = i + 1;
        if (j < s.size() && (s.at(j) == u'-' || s.at(j) == u'+'))
            exp.append(s.at(j++));
        const qsizetype firstDigit = j;
        while (j < s.size() && s.at(j).isDigit() && s.at(j).unicode() < 128)
            exp.append(s.at(j++));
        if (j > firstDigit)
            num.append(exp);
    }
    if (!digits)
        return 0.0;
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

long long vbValInt(const QString &text)
{
    const double v = vbVal(text);
    if (!std::isfinite(v))
        return 0;
    // A number beyond the range (a file may hold any digits) reads as the
    // nearest end of it; converting it as it is would be undefined.
    const double t = std::trunc(v);
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<long long>::max();
    if (t < -9223372036854775808.0)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(t);
}

} // namespace morvel
