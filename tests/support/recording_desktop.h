// A desktop double that records every program start, stop, opened URL and
// clipboard use. A test may give it a handler that plays the started
// program (for example, creates the marker file it would create).
#pragma once

#include "own_clipboard_desktop.h"

#include <QList>
#include <QUrl>
#include <functional>

namespace morvel::test {

class RecordingDesktop final : public OwnClipboardDesktop {
public:
    QList<StartRequest> started;
    QList<qint64> stopped;
    QList<QUrl> opened;
    bool failStarts = false;
    bool terminal = true; // whether a started program could open a terminal window
    bool failOpens = false; // no program on the desktop opens a URL
    std::function<void(const StartRequest &)> onStart;

    std::optional<qint64> startProgram(const StartRequest &request) override
    {
        if (failStarts)
            return std::nullopt;
        started.append(request);
        if (onStart)
            onStart(request);
        return 1000 + started.size();
    }
    void stopProgram(qint64 id) override { stopped.append(id); }
    bool canOpenTerminal(const StartRequest &) override { return terminal; }
    bool openUrl(const QUrl &url) override
    {
        if (failOpens)
            return false;
        opened.append(url);
        return true;
    }
};

} // namespace morvel::test
