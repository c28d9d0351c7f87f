// Dialogs for a test's child program: every box is written to stderr as
// box "<title>": <text> and answered OK; nothing is shown. The child's exit
// code tells its test whether any box came up.
#pragma once

#include "dialogs.h"

#include <cstdio>

namespace morvel::test {

class StderrDialogs final : public Dialogs {
public:
    int boxes = 0;
    int msgBox(const QString &text, int, const QString &title) override
    {
        ++boxes;
        std::fprintf(stderr, "box \"%s\": %s\n", qPrintable(title), qPrintable(text));
        return vbOK;
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &, bool) override { return {}; }
    std::optional<QString> openFile(const FileDialogRequest &) override { return {}; }
    std::optional<QString> saveFile(const FileDialogRequest &) override { return {}; }
    std::optional<FontChoice> chooseFont(const FontChoice &) override { return {}; }
};

} // namespace morvel::test
