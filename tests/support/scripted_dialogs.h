// The scripted double of the program's dialogs. A test queues the boxes it
// expects, in order, each with a text or title to match and the answer to
// give. A box that was not expected fails the test with its title and text;
// expected boxes that never came fail it at the end of the test.
#pragma once

#include "dialogs.h"

#include <QList>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <variant>

namespace morvel::test {

struct ShownBox {
    QString kind; // "MsgBox", "InputBox", "OpenFile", "SaveFile", "Font"
    QString text;
    QString title;
    int style = 0;
    FileDialogRequest fileRequest;
    QString defaultText; // of an input box
    bool password = false; // an input box whose typing is hidden
};

class ScriptedDialogs final : public Dialogs {
public:
    // Matches when the text or the title contains the given fragment.
    ScriptedDialogs &expectMsgBox(const QString &fragment, int answer);
    ScriptedDialogs &expectInputBox(const QString &fragment, std::optional<QString> answer);
    ScriptedDialogs &expectOpenFile(std::optional<QString> answer, const QString &titleFragment = {});
    // An open-file dialog closed with the given filter entry (from 1) chosen.
    ScriptedDialogs &expectOpenFileWithFilter(std::optional<QString> answer, int filterIndex,
                                              const QString &titleFragment = {});
    // A save dialog closed on the offered filter entry with the name typed as
    // given; as in the real dialog, a name without an extension gets the entry's.
    ScriptedDialogs &expectSaveFile(std::optional<QString> answer, const QString &titleFragment = {});
    ScriptedDialogs &expectFont(std::optional<FontChoice> answer);
    // A save dialog with the read-only box, closed with the box as given.
    ScriptedDialogs &expectSaveFileReadOnly(std::optional<QString> answer, bool readOnly,
                                            const QString &titleFragment = {});

    // Called as each box is shown, before its answer (reset with the rest).
    std::function<void(const ShownBox &)> onShown;
    // Every box shown so far, expected or not.
    const QList<ShownBox> &shown() const { return shown_; }
    const ShownBox &last() const { return shown_.last(); }
    int pending() const { return static_cast<int>(queue_.size()); }
    // Fails the current test for each expected box that never came.
    void verifyAndReset();

    int msgBox(const QString &text, int style, const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title, const QString &defaultText,
                                    bool password) override;
    std::optional<QString> openFile(const FileDialogRequest &request) override;
    std::optional<QString> openFileWithFilter(const FileDialogRequest &request, int &filterIndex) override;
    std::optional<QString> saveFile(const FileDialogRequest &request) override;
    std::optional<QString> saveFileReadOnly(const FileDialogRequest &request, bool &readOnly) override;
    std::optional<FontChoice> chooseFont(const FontChoice &initial) override;

private:
    using Answer = std::variant<int, std::optional<QString>, std::optional<FontChoice>>;
    struct Expected {
        QString kind;
        QString fragment;
        Answer answer;
        int filterIndex = 0; // 0: the request's own
        int readOnly = -1;   // the read-only box at closing; -1 as preset
    };
    const Expected *take(const ShownBox &box);

    QList<Expected> queue_;
    QList<ShownBox> shown_;
    Expected current_;
};

// The double every test uses; reset (and checked) around each test.
ScriptedDialogs &scriptedDialogs();

// Base fixture of tests that meet boxes: at the end of each test, every
// expected box must have been shown.
class DialogTest : public testing::Test {
protected:
    void TearDown() override;
};

class ScriptedDialogsEnvironment : public testing::Environment {
public:
    void SetUp() override;
};

} // namespace morvel::test
