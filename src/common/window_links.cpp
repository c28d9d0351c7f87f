// The registry of linked windows.
#include "window_links.h"

#include "shared_state.h"

namespace morvel {

namespace {
int slot(WindowKind kind)
{
    // The enum's value is the array index; access_ has nine slots, one for each WindowKind.
    return static_cast<int>(kind);
}
} // namespace

void WindowLinks::registerWindow(WindowKind kind, Access access)
{
    access_[slot(kind)] = std::move(access);
}

void WindowLinks::unregisterWindow(WindowKind kind)
{
    access_[slot(kind)] = nullptr;
}

bool WindowLinks::isRegistered(WindowKind kind) const
{
    return static_cast<bool>(access_[slot(kind)]);
}

LinkedWindow *WindowLinks::loaded(WindowKind kind) const
{
    const Access &access = access_[slot(kind)];
    // Passing false asks only for an existing instance, so a window that is not loaded is not
    // made.
    return access ? access(false) : nullptr;
}

LinkedWindow *WindowLinks::get(WindowKind kind)
{
    const Access &access = access_[slot(kind)];
    return access ? access(true) : nullptr;
}

void WindowLinks::show(WindowKind kind)
{
    if (LinkedWindow *w = get(kind))
        w->showLinked();
}

bool WindowLinks::unload(WindowKind kind, int mode)
{
    LinkedWindow *w = loaded(kind);
    // An unregistered kind or an unloaded window counts as unloaded and gives true; otherwise the
    // window's own guards decide.
    return !w || w->unloadLinked(mode);
}

void WindowLinks::sendCommand(WindowKind kind, QChar letter)
{
    // Setting the text fires the receiver's change handler. The old channel text follows the
    // letter and becomes the rest that parseChannelCommand splits off.
    if (LinkedWindow *w = loaded(kind))
        w->setChannelText(PartMarker + letter + w->channelText());
}

void WindowLinks::clear()
{
    for (Access &a : access_)
        a = nullptr;
    main_ = nullptr;
}

WindowLinks &windowLinks()
{
    static WindowLinks links;
    return links;
}

void showWindowMenuTarget(int index)
{
    // Menu indexes 1 to 5 map to kinds[index - 1]; any other index except 0 does nothing.
    static const WindowKind kinds[] = {WindowKind::Viewer, WindowKind::Addresses, WindowKind::NymRegistry,
                                       WindowKind::Stats, WindowKind::Queue};
    if (index == 0) {
        if (MainWindowLink *main = windowLinks().mainWindow())
            main->showMainWindow();
    } else if (index >= 1 && index <= 5) {
        windowLinks().show(kinds[index - 1]);
    }
}

std::optional<ChannelCommand> parseChannelCommand(const QString &text)
{
    if (!text.startsWith(PartMarker))
        return std::nullopt;
    const qsizetype at = PartMarker.size();
    // The marker alone gives a command with a null letter and an empty rest, not std::nullopt.
    if (text.size() <= at)
        return ChannelCommand{QChar(), QString()};
    return ChannelCommand{text.at(at), text.mid(at + 1)};
}

} // namespace morvel
