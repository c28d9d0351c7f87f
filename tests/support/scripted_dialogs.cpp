/*
 * Each expect method appends an Expected entry to queue_ and returns the double, so that calls
 * chain in the order the boxes should come. Each dialog override builds a ShownBox and hands it to
 * take, which records it in shown_ and compares it with the head of the queue by kind and
 * fragment; on a match the entry moves into current_ and its answer is given. When a box does not
 * match, or the entry holds another kind of answer, the override falls back to a cancel-like
 * result. verifyAndReset reports the entries left over and clears all state; DialogTest runs it
 * after each test.
 */
#include "scripted_dialogs.h"

namespace morvel::test {

ScriptedDialogs &ScriptedDialogs::expectMsgBox(const QString &fragment, int answer)
{
    // The kind must equal the one msgBox puts in its ShownBox, and the int fills the variant that
    // msgBox checks for.
    queue_.append({QStringLiteral("MsgBox"), fragment, answer});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectInputBox(const QString &fragment, std::optional<QString> answer)
{
    queue_.append({QStringLiteral("InputBox"), fragment, answer});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectOpenFile(std::optional<QString> answer, const QString &titleFragment)
{
    // An open-file box carries no text, so the fragment can only match the title; an empty
    // fragment matches any open-file dialog.
    queue_.append({QStringLiteral("OpenFile"), titleFragment, answer});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectOpenFileWithFilter(std::optional<QString> answer, int filterIndex,
                                                           const QString &titleFragment)
{
    // With filterIndex left at 0, as expectOpenFile leaves it, openFileWithFilter keeps the
    // request's own index.
    queue_.append({QStringLiteral("OpenFile"), titleFragment, answer, filterIndex});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectSaveFile(std::optional<QString> answer, const QString &titleFragment)
{
    queue_.append({QStringLiteral("SaveFile"), titleFragment, answer});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectSaveFileReadOnly(std::optional<QString> answer, bool readOnly,
                                                         const QString &titleFragment)
{
    // Stored as 1 or 0; the -1 that expectSaveFile leaves means the box stays as the request
    // preset it.
    queue_.append({QStringLiteral("SaveFile"), titleFragment, answer, 0, readOnly ? 1 : 0});
    return *this;
}

ScriptedDialogs &ScriptedDialogs::expectFont(std::optional<FontChoice> answer)
{
    // Font entries have no fragment, so any font dialog matches when it heads the queue.
    queue_.append({QStringLiteral("Font"), {}, answer});
    return *this;
}

void ScriptedDialogs::verifyAndReset()
{
    // Each entry still queued here was never taken by any box, so each fails the test on its own.
    for (const Expected &e : queue_)
        ADD_FAILURE() << "expected " << e.kind.toStdString() << " matching \"" << e.fragment.toStdString()
                      << "\" was never shown";
    queue_.clear();
    shown_.clear();
    // The instance lives on across tests, so a callback left set would run in the next test.
    onShown = nullptr;
}

const ScriptedDialogs::Expected *ScriptedDialogs::take(const ShownBox &box)
{
    // Recorded before matching, so shown() also holds boxes that were unexpected or mismatched.
    shown_.append(box);
    if (queue_.isEmpty()) {
        ADD_FAILURE() << "unexpected " << box.kind.toStdString() << " \"" << box.title.toStdString()
                      << "\": " << box.text.toStdString();
        return nullptr;
    }
    const Expected &e = queue_.first();
    // For example, expectMsgBox("Delete", vbYes) matches a MsgBox whose text is "Delete 3
    // messages?", but it does not match an InputBox with that text.
    const bool matches = e.kind == box.kind &&
                         (e.fragment.isEmpty() || box.text.contains(e.fragment) || box.title.contains(e.fragment));
    if (!matches) {
        ADD_FAILURE() << "expected " << e.kind.toStdString() << " matching \"" << e.fragment.toStdString()
                      << "\" but got " << box.kind.toStdString() << " \"" << box.title.toStdString()
                      << "\": " << box.text.toStdString();
        queue_.removeFirst(); // reported once, not again at the end
        return nullptr;
    }
    // Copied out because the pointer must stay valid after the entry leaves the queue; it holds
    // until the next take.
    current_ = queue_.takeFirst();
    return &current_;
}

int ScriptedDialogs::msgBox(const QString &text, int style, const QString &title)
{
    const ShownBox box{QStringLiteral("MsgBox"), text, title, style, {}, {}};
    if (onShown)
        onShown(box);
    const Expected *e = take(box);
    // Without a scripted int, the box answers Cancel if its style offers it, else the last of
    // msgBoxButtons(style).
    if (!e || !std::holds_alternative<int>(e->answer))
        return msgBoxButtons(style).contains(vbCancel) ? vbCancel : msgBoxButtons(style).last();
    return std::get<int>(e->answer);
}

std::optional<QString> ScriptedDialogs::inputBox(const QString &prompt, const QString &title,
                                                 const QString &defaultText, bool password)
{
    // The prompt stands as the text, so the fragment may match the prompt or the title; default
    // text and password flag are kept for inspection.
    const Expected *e = take({QStringLiteral("InputBox"), prompt, title, 0, {}, defaultText, password});
    if (!e || !std::holds_alternative<std::optional<QString>>(e->answer))
        return std::nullopt;
    return std::get<std::optional<QString>>(e->answer);
}

std::optional<QString> ScriptedDialogs::openFile(const FileDialogRequest &request)
{
    const Expected *e = take({QStringLiteral("OpenFile"), {}, request.title, 0, request, {}});
    if (!e || !std::holds_alternative<std::optional<QString>>(e->answer))
        return std::nullopt;
    return std::get<std::optional<QString>>(e->answer);
}

std::optional<QString> ScriptedDialogs::openFileWithFilter(const FileDialogRequest &request, int &filterIndex)
{
    // Set before take, so a mismatch or cancel leaves the caller with the request's index.
    filterIndex = request.filterIndex;
    const Expected *e = take({QStringLiteral("OpenFile"), {}, request.title, 0, request, {}});
    if (!e || !std::holds_alternative<std::optional<QString>>(e->answer))
        return std::nullopt;
    if (e->filterIndex > 0)
        filterIndex = e->filterIndex;
    return std::get<std::optional<QString>>(e->answer);
}

namespace {
// An answer is the name as typed with the offered filter entry chosen: the
// real dialog adds that entry's extension to a name without one.
std::optional<QString> typedInSaveDialog(const std::optional<QString> &typed, const FileDialogRequest &request)
{
    // A cancelled dialog passes through as no name.
    if (!typed)
        return typed;
    return withFilterExtension(*typed, request.filter, request.filterIndex);
}
} // namespace

std::optional<QString> ScriptedDialogs::saveFile(const FileDialogRequest &request)
{
    const Expected *e = take({QStringLiteral("SaveFile"), {}, request.title, 0, request, {}});
    if (!e || !std::holds_alternative<std::optional<QString>>(e->answer))
        return std::nullopt;
    return typedInSaveDialog(std::get<std::optional<QString>>(e->answer), request);
}

std::optional<QString> ScriptedDialogs::saveFileReadOnly(const FileDialogRequest &request, bool &readOnly)
{
    // Preset from the cdlOFNReadOnly bit, so a mismatch or an entry without a read-only choice
    // reports the box as the request had it.
    readOnly = request.flags & cdlOFNReadOnly;
    const Expected *e = take({QStringLiteral("SaveFile"), {}, request.title, 0, request, {}});
    if (!e || !std::holds_alternative<std::optional<QString>>(e->answer))
        return std::nullopt;
    if (e->readOnly >= 0)
        readOnly = e->readOnly == 1;
    return typedInSaveDialog(std::get<std::optional<QString>>(e->answer), request);
}

std::optional<FontChoice> ScriptedDialogs::chooseFont(const FontChoice &)
{
    // The initial choice is ignored; only the queued answer is returned.
    const Expected *e = take({QStringLiteral("Font"), {}, {}, 0, {}, {}});
    if (!e || !std::holds_alternative<std::optional<FontChoice>>(e->answer))
        return std::nullopt;
    return std::get<std::optional<FontChoice>>(e->answer);
}

ScriptedDialogs &scriptedDialogs()
{
    // A single instance for the whole test process, made on first use.
    static ScriptedDialogs instance;
    return instance;
}

void DialogTest::TearDown()
{
    scriptedDialogs().verifyAndReset();
}

void ScriptedDialogsEnvironment::SetUp()
{
    // Installed once before any test runs, so code under test reaches this double through
    // setDialogs.
    setDialogs(&scriptedDialogs());
}

} // namespace morvel::test
