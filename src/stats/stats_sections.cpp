// Section headings of the statistics pages.
#include "stats_sections.h"

namespace morvel {

qsizetype ScrollToSection(const QString &text, const QString &find1, int count, const QString &find2)
{
    qsizetype from = 0, hit = -1;
    for (int i = 0; i < count; ++i) {
        hit = text.indexOf(find1, from, Qt::CaseInsensitive);
        if (!find2.isEmpty()) {
            const qsizetype other = text.indexOf(find2, from, Qt::CaseInsensitive);
            if (other >= 0 && (hit < 0 || other < hit))
                hit = other;
        }
        if (hit < 0)
            return 0;
        from = hit + 1;
    }
    return hit + 1;
}

qsizetype sectionPosition(const QString &text, int page, int index)
{
    switch (page) {
    case 0:
    case 1:
        return ScrollToSection(text, QStringLiteral("http://"), index + 1, QStringLiteral("finger:"));
    case 2:
        return ScrollToSection(text,
                               index == 1 ? QStringLiteral("Active MRV Remailer List:")
                                          : QStringLiteral("Remailer Options and Addresses:"),
                               1, QString());
    case 4:
        return ScrollToSection(text,
                               index == 1 ? QStringLiteral("MRV Problem Reports")
                                          : QStringLiteral("Message Length Remailer Stats"),
                               1, QString());
    case 5: {
        const qsizetype rule = ScrollToSection(text, QStringLiteral("==========\r\n"), index, QString());
        if (rule == 0)
            return 0;
        // The start of the line after the rule.
        const qsizetype lineEnd = text.indexOf(QStringLiteral("\r\n"), rule - 1 + 2);
        return lineEnd < 0 ? 0 : lineEnd + 2 + 1;
    }
    default:
        return 0;
    }
}

} // namespace morvel
