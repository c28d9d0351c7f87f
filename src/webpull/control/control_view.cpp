// The framework's view: drawing into a painter through the control's draw
// hook, its colour set, its extent and its opacity. There are no metafile
// devices, so drawing always goes straight to the given painter.
#include "control_base.h"

#include <QPainter>

namespace morvel::webpull {

using namespace com;

namespace {

bool drawnAspect(std::uint32_t aspect)
{
    return aspect == DVASPECT_CONTENT || aspect == DVASPECT_OPAQUE || aspect == DVASPECT_TRANSPARENT;
}

} // namespace

HRESULT ControlBase::Draw(std::uint32_t aspect, std::int32_t, void *, const DeviceTarget *, DeviceContext *,
                          DeviceContext *draw, const Rect *bounds, const Rect *, ContinueDrawing, std::uintptr_t)
{
    if (!drawnAspect(aspect))
        return DV_E_DVASPECT;
    if (!draw || !draw->isActive() || !bounds)
        return E_INVALIDARG;
    draw->save();
    OnDraw(*draw, *bounds);
    draw->restore();
    return S_OK;
}

HRESULT ControlBase::GetColorSet(std::uint32_t aspect, std::int32_t, void *, const DeviceTarget *, DeviceContext *,
                                 ColourSet *colours)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!colours)
        return E_POINTER;
    colours->clear();
    if (OnGetColorSet(*colours))
        return S_OK;
    colours->clear();
    return S_FALSE;
}

HRESULT ControlBase::GetExtent(std::uint32_t aspect, std::int32_t, const DeviceTarget *, Size *himetric)
{
    return GetExtent(aspect, himetric);
}

HRESULT ControlBase::GetViewStatus(std::uint32_t *status)
{
    if (!status)
        return E_POINTER;
    *status = entry_->opaque ? std::uint32_t(VIEWSTATUS_OPAQUE) : 0u;
    return S_OK;
}

} // namespace morvel::webpull
