// Finding the section headings of a statistics page for the section buttons.
#pragma once

#include <QString>
#include <QStringList>

namespace morvel {

// The 1-based position of the count-th heading in text, where a heading is
// an occurrence of find1 or (when find2 is not empty) of find2, whichever
// comes first; letter case ignored. 0 when there are fewer.
qsizetype ScrollToSection(const QString &text, const QString &find1, int count, const QString &find2);
// The same with any number of headings; empty ones are skipped.
qsizetype ScrollToSection(const QString &text, const QStringList &finds, int count);

// Where the section buttons "&2" (index 1) and "&3" (index 2) go on a page:
// the 1-based position, or 0 when the page has no such section (the view
// then stays at the end).
qsizetype sectionPosition(const QString &text, int page, int index);

} // namespace morvel
