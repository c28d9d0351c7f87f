// The property frame behind a hook that the host (or a test) sets.
#include "com_interfaces.h"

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
    return request.pages.empty() ? S_OK : E_NOTIMPL;
}

} // namespace morvel::com
