// The real message boxes and common dialogs, shown with Qt Widgets.
#pragma once

#include "dialogs.h"

namespace morvel {

// Each override shows a modal Qt dialog over the active window and returns once it closes. Results
// that are optional come back nullopt when the user cancels.
class QtDialogs final : public Dialogs {
public:
    int msgBox(const QString &text, int style, const QString &title) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &defaultText, bool password) override;
    std::optional<QString> openFile(const FileDialogRequest &request) override;
    // filterIndex is both read and written, counted from 1. It changes only when a file is chosen.
    std::optional<QString> openFileWithFilter(const FileDialogRequest &request, int &filterIndex) override;
    std::optional<QString> saveFile(const FileDialogRequest &request) override;
    std::optional<QString> saveFileReadOnly(const FileDialogRequest &request, bool &readOnly) override;
    std::optional<FontChoice> chooseFont(const FontChoice &initial) override;
};

} // namespace morvel
