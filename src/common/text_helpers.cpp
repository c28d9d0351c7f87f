/*
 * Implements the small string helpers. Only RandomTag and the no-argument MailDate read outside
 * state: the system random source and the clock. GetBookField builds on LeftOf and the shared
 * OptionSeparator.
 */
#include "text_helpers.h"

#include "clock.h"
#include "shared_state.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QStringList>

namespace morvel {

QString StripSlash(const QString &path)
{
    // Only one slash is removed: "a//" becomes "a/".
    return path.endsWith(u'/') ? path.chopped(1) : path;
}

namespace {

bool unsafeInPath(QChar c)
{
    static const QString unsafe = QStringLiteral("\"'`$;&|<>*?\\%");
    return c.isSpace() || c.category() == QChar::Other_Control || unsafe.contains(c);
}

} // namespace

bool commandLinePathOk(const QString &path)
{
    // Splitting on "/" leaves an absolute path's first part empty, so only a relative path's first
    // part can start with "-". "-x/a" fails and "/-x" passes.
    const QStringList components = path.split(u'/');
    for (qsizetype i = 0; i < components.size(); ++i) {
        for (QChar c : components.at(i))
            if (unsafeInPath(c))
                return false;
        // A relative path that starts with "-" would be read as an option.
        if (i == 0 && components.at(i).startsWith(u'-'))
            return false;
    }
    return true;
}

QString RandomTag()
{
    static const QString chars = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890");
    QString tag;
    for (int i = 0; i < 8; ++i)
        tag.append(chars.at(QRandomGenerator::system()->bounded(chars.size())));
    return tag;
}

QString ParsePath(const QString &path, int part)
{
    // A path with no "/" is all name. "/a/b.c.d" gives folder "/a/", name "b.c.d", part 2 "b" and
    // part 3 "c.d".
    const QString name = path.section(u'/', -1);
    const qsizetype dot = name.indexOf(u'.');
    switch (part) {
    case 0: return path.left(path.size() - name.size());
    case 1: return name;
    case 2: return dot < 0 ? name : name.left(dot);
    case 3: return dot < 0 ? QString() : name.mid(dot + 1);
    default: return {};
    }
}

QString LeftOf(const QString &text, const QString &delimiter)
{
    // An empty delimiter gives "", not the whole text.
    if (delimiter.isEmpty())
        return {};
    const qsizetype p = text.indexOf(delimiter);
    return p < 0 ? text : text.left(p);
}

QString ReplaceAll(const QString &text, const QString &find, const QString &replacement)
{
    if (find.isEmpty() || find == replacement)
        return text;
    QString s = text;
    qsizetype p = s.indexOf(find);
    while (p >= 0) {
        s = s.left(p) + replacement + s.mid(p + find.size());
        // The search resumes after the inserted text. Replacing "a" with "aa" in "aa" gives "aaa"
        // and then "aaaa", with no endless loop.
        p = s.indexOf(find, p + replacement.size());
    }
    return s;
}

QString MailDate(const QDateTime &when)
{
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    // A fixed US English locale keeps day and month names in English whatever the system locale
    // is.
    return us.toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) + QStringLiteral(" -0000");
}

QString MailDate()
{
    return MailDate(now());
}

QString GetBookField(const QString &text, const QString &key)
{
    const QString needle = OptionSeparator + key;
    const qsizetype p = text.indexOf(needle);
    if (p < 0)
        return {};
    // The value runs from just after the first occurrence of the key up to the next separator, or
    // to the end of the text.
    return LeftOf(text.mid(p + needle.size()), OptionSeparator);
}

} // namespace morvel
