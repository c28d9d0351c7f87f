// A desktop double for end-to-end tests: programs really start and stop
// through the system desktop, but the clipboard is the test's own and no
// document is ever opened.
#pragma once

#include "own_clipboard_desktop.h"

namespace morvel::test {

class RealProgramsDesktop final : public OwnClipboardDesktop {
public:
    std::optional<qint64> startProgram(const StartRequest &request) override
    {
        return systemDesktop().startProgram(request);
    }
    void stopProgram(qint64 id) override { systemDesktop().stopProgram(id); }
    bool openUrl(const QUrl &) override { return false; }
};

} // namespace morvel::test
