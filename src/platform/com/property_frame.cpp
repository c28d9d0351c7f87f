// The property frame: a hook that the host (or a test) sets, else the
// framework's own dialog.
#include "com_interfaces.h"
#include "property_frame_dialog.h"

namespace morvel::com {

namespace {

PropertyFrameHook &frameHook()
{
    static PropertyFrameHook hook;
    return hook;
}

} // namespace

void SetPropertyFrameHook(PropertyFrameHook hook)
{
    frameHook() = std::move(hook);
}

HRESULT CreatePropertyFrame(const PropertyFrameRequest &request)
{
    if (request.objects.empty())
        return E_INVALIDARG;
    if (const PropertyFrameHook &hook = frameHook())
        return hook(request);
    return ShowPropertyDialog(request);
}

} // namespace morvel::com
