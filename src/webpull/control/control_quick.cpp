// Quick activation in one call, the pointer activation policy, the class's
// type information and its property pages.
#include "control_base.h"

namespace morvel::webpull {

using namespace com;

HRESULT ControlBase::QuickActivate(const QAContainer *container, QAControl *control)
{
    if (!container || !control)
        return E_POINTER;
    if (container->size < QAContainerMinSize || control->size < QAControlSize)
        return E_UNEXPECTED;
    HRESULT h = SetClientSite(container->clientSite);
    if (Failed(h))
        return h;
    locale_ = container->lcid;
    messageReflect_ = container->ambientFlags & QACONTAINER_MESSAGEREFLECT;
    messageReflectFetched_ = true;
    control->eventCookie = 0;
    control->propertyNotifyCookie = 0;
    if (container->eventSink) {
        h = events_.Advise(container->eventSink, &control->eventCookie);
        if (Failed(h))
            return h;
    }
    if (container->propertyNotifySink) {
        h = notifications_.Advise(container->propertyNotifySink, &control->propertyNotifyCookie);
        if (Failed(h)) {
            // Nothing stays connected that the container was not told of.
            if (control->eventCookie)
                events_.Unadvise(std::exchange(control->eventCookie, 0));
            return h;
        }
    }
    if (container->adviseSink)
        SetAdvise(DVASPECT_CONTENT, 0, container->adviseSink);
    control->miscStatus = entry_->miscStatus;
    GetViewStatus(&control->viewStatus);
    control->pointerActivationPolicy = entry_->activationPolicy;
    return S_OK;
}

HRESULT ControlBase::GetActivationPolicy(std::uint32_t *policy)
{
    if (!policy)
        return E_POINTER;
    *policy = entry_->activationPolicy;
    return S_OK;
}

HRESULT ControlBase::GetClassInfo(ITypeInfo **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // One description serves every locale.
    return CreateClassTypeInfo(&ClassDescription(*entry_), out);
}

HRESULT ControlBase::GetPages(std::vector<CLSID> &pages)
{
    // The table lists no page of any class.
    pages.clear();
    return S_OK;
}

} // namespace morvel::webpull
