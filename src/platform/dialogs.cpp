/*
 * Sends the free message and input box functions to the one installed Dialogs object, and holds
 * helpers that read classic style numbers and file dialog filter text. setDialogs must run before
 * any box is shown, since dialogs() asserts on a null pointer. The filter helpers build on each
 * other: parseDialogFilter splits the text, filterExtension takes an entry's first pattern, and
 * withFilterExtension adds that extension to a bare name and looks it up without regard to letter
 * case.
 */
#include "dialogs.h"

#include "file_lookup.h"

#include <QtGlobal>

namespace morvel {

namespace {
// Not owned: setDialogs only stores the pointer, so whoever installs the object keeps it alive.
Dialogs *g_dialogs = nullptr;
}

Dialogs &dialogs()
{
    Q_ASSERT_X(g_dialogs, "dialogs()", "no Dialogs installed");
    return *g_dialogs;
}

void setDialogs(Dialogs *d)
{
    g_dialogs = d;
}

int MsgBox(const QString &text, int style, const QString &title)
{
    return dialogs().msgBox(text, style, title);
}

std::optional<QString> InputBox(const QString &prompt, const QString &title, const QString &defaultText)
{
    return dialogs().inputBox(prompt, title, defaultText, false);
}

std::optional<QString> PasswordBox(const QString &prompt, const QString &title)
{
    return dialogs().inputBox(prompt, title, {}, true);
}

QList<int> msgBoxButtons(int style)
{
    // The low three bits pick the button set; icon and default-button bits are ignored, so 36
    // (vbYesNo plus vbQuestion) gives Yes, No, and the unused values 6 and 7 fall to OK alone.
    switch (style & 7) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK};
    }
}

int msgBoxDefaultButton(int style)
{
    const QList<int> buttons = msgBoxButtons(style);
    // vbDefaultButton3 is tested first, so 768 (both bits) picks the third button; an index past
    // the set, as 512 with vbOKOnly, falls back to the first button.
    const int index = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
    return buttons.value(index, buttons.first());
}

QList<std::pair<QString, QString>> parseDialogFilter(const QString &filter)
{
    QList<std::pair<QString, QString>> out;
    const QStringList parts = filter.split(u'|');
    // A trailing display text without a pattern is dropped: "A|*.a|B" gives one pair.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out.append({parts.at(i), parts.at(i + 1)});
    return out;
}

QString filterExtension(const QString &filter, int filterIndex)
{
    // An index out of range, 0 or past the last entry, gives an empty pattern and so no extension.
    const QString patterns = parseDialogFilter(filter).value(filterIndex - 1).second;
    const QString first = patterns.section(u';', 0, 0).trimmed();
    if (!first.startsWith(QStringLiteral("*.")))
        return QString();
    const QString ext = first.mid(2);
    // Only a single plain extension is taken: "*.*" gives "*" and "*.tar.gz" has a dot, so both
    // give none.
    if (ext.isEmpty() || ext.contains(u'*') || ext.contains(u'?') || ext.contains(u'.'))
        return QString();
    return ext;
}

QString withFilterExtension(const QString &path, const QString &filter, int filterIndex)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    const QString ext = filterExtension(filter, filterIndex);
    // A name holding any dot, a leading one too, is kept as typed.
    if (name.isEmpty() || name.contains(u'.') || ext.isEmpty())
        return path;
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
    // "." stands for a bare name's folder and "/" for the root; when no entry matches, findNoCase
    // returns the exact built path, so the typed name plus the extension is used.
    const QString found = findNoCase(folder, name + u'.' + ext);
    // The entry's own name, in the caller's folder text.
    return path.left(slash + 1) + found.mid(found.lastIndexOf(u'/') + 1);
}

} // namespace morvel
