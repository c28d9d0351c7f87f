// Recording doubles for the linked windows: each kind can be registered
// with a double that records being shown, unloaded and sent commands, so a
// window's tests see what it asked of its neighbours.
#pragma once

#include "window_links.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>

namespace morvel::test {

struct RecordingWindow : LinkedWindow {
    bool isLoaded = true;
    int shows = 0;
    int unloads = 0;
    bool refuseUnload = false;
    QString channel;        // the receiving control's text
    QStringList channelLog; // every text set into it, in order
    QStringList *unloadOrder = nullptr;
    QString name;

    void showLinked() override
    {
        isLoaded = true;
        ++shows;
    }
    int lastUnloadMode = -1;
    bool unloadLinked(int mode) override
    {
        lastUnloadMode = mode;
        if (refuseUnload)
            return false;
        ++unloads;
        isLoaded = false;
        if (unloadOrder)
            unloadOrder->append(name);
        return true;
    }
    QString channelText() const override { return channel; }
    // Acts on a text set into the channel as the receiving window would;
    // by default the text only stays there.
    std::function<void(RecordingWindow &self, const QString &text)> onChannel;
    void setChannelText(const QString &text) override
    {
        channel = text;
        channelLog.append(text);
        if (onChannel)
            onChannel(*this, text);
    }
    QString tag;
    int left = -1, top = -1;
    QStringList folderRefreshes; // each update request as "tag|interval"
    void refreshFolderSoon(const QString &folderTag, int intervalMs) override
    {
        folderRefreshes.append(folderTag + u'|' + QString::number(intervalMs));
    }
    void setFormTag(const QString &value) override { tag = value; }
    void moveTwipsIfNormal(int l, int t) override
    {
        left = l;
        top = t;
    }
    QList<int> tabsShown; // each showOnTab request
    void showOnTab(int tab) override
    {
        tabsShown.append(tab);
        showLinked();
    }
    int sendTimerArmed = 0; // each armSendTimer request
    void armSendTimer() override { ++sendTimerArmed; }
    int restyles = 0; // each restyleText request
    void restyleText() override { ++restyles; }
    int width = -1, height = -1;
    void resizeTwipsIfNormal(int w, int h) override
    {
        width = w;
        height = h;
    }
};

// Registers doubles for the named kinds and forgets every registration when
// it goes. A double starts loaded; get() of an unloaded one loads it again.
class LinkedWindowDoubles {
public:
    LinkedWindowDoubles(std::initializer_list<std::pair<WindowKind, QString>> kinds)
    {
        for (const auto &[kind, name] : kinds) {
            auto w = std::make_unique<RecordingWindow>();
            w->name = name;
            w->unloadOrder = &unloadOrder;
            RecordingWindow *raw = w.get();
            windows_[kind] = std::move(w);
            windowLinks().registerWindow(kind, [raw](bool create) -> LinkedWindow * {
                if (create)
                    raw->isLoaded = true;
                return raw->isLoaded ? raw : nullptr;
            });
        }
    }
    ~LinkedWindowDoubles() { windowLinks().clear(); }

    RecordingWindow &operator[](WindowKind kind) { return *windows_.at(kind); }
    QStringList unloadOrder;

private:
    std::map<WindowKind, std::unique_ptr<RecordingWindow>> windows_;
};

} // namespace morvel::test
