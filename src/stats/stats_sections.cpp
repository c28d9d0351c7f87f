// Section headings of the statistics pages.
#include "stats_sections.h"

namespace morvel {

qsizetype ScrollToSection(const QString &text, const QStringList &finds, int count)
{
    qsizetype from = 0, hit = -1;
    for (int i = 0; i < count; ++i) {
        hit = -1;
        for (const QString &find : finds) {
            if (find.isEmpty())
                continue;
            const qsizetype at = text.indexOf(find, from, Qt::CaseInsensitive);
            if (at >= 0 && (hit < 0 || at < hit))
                hit = at;
        }
        // Fewer headings than count give 0; so does a count of 0 or less, because hit stays -1 and
        // -1 + 1 is 0.
        if (hit < 0)
            return 0;
        from = hit + 1;
    }
    return hit + 1;
}

qsizetype ScrollToSection(const QString &text, const QString &find1, int count, const QString &find2)
{
    // An empty find2 is skipped by the list version.
    return ScrollToSection(text, QStringList{find1, find2}, count);
}

qsizetype sectionPosition(const QString &text, int page, int index)
{
    switch (page) {
    case 0:
    case 1:
        // Web sources may be "https://" as well as "http://".
        return ScrollToSection(text, {QStringLiteral("http://"), QStringLiteral("https://"), QStringLiteral("finger:")},
                               index + 1);
    case 2:
        // Index 1 goes to the active list heading; any other index goes to the options heading.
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
        // Index n finds the n-th line of equals signs. rule is 1-based, so rule - 1 + 2 starts the
        // search two characters into the rule line.
        const qsizetype rule = ScrollToSection(text, QStringLiteral("==========\r\n"), index, QString());
        if (rule == 0)
            return 0;
        // The start of the line after the rule.
        const qsizetype lineEnd = text.indexOf(QStringLiteral("\r\n"), rule - 1 + 2);
        // lineEnd + 2 is the 0-based start of the line after the rule, and + 1 makes it 1-based;
        // e.g. a CR LF at 50 gives 53.
        return lineEnd < 0 ? 0 : lineEnd + 2 + 1;
    }
    default:
        // Page 3 and any other page have no sections, so they give 0.
        return 0;
    }
}

} // namespace morvel
