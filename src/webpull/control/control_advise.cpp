// The framework's advise sinks: the container's sinks through an OLE advise
// holder (told of saves and of closing), and the one view sink with its
// flags.
#include "control_base.h"

namespace morvel::webpull {

using namespace com;

HRESULT ControlBase::Advise(IAdviseSink *sink, std::uint32_t *cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    if (!adviseHolder_) {
        const HRESULT h = CreateOleAdviseHolder(adviseHolder_.put());
        if (Failed(h))
            return h;
    }
    return adviseHolder_->Advise(sink, cookie);
}

HRESULT ControlBase::Unadvise(std::uint32_t cookie)
{
    return adviseHolder_ ? adviseHolder_->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

HRESULT ControlBase::EnumAdvise(std::vector<std::pair<IAdviseSink *, std::uint32_t>> &out)
{
    out.clear();
    return adviseHolder_ ? adviseHolder_->EnumAdvise(out) : S_OK;
}

void ControlBase::SendOnSave()
{
    if (adviseHolder_)
        adviseHolder_->SendOnSave();
}

HRESULT ControlBase::SetAdvise(std::uint32_t aspects, std::uint32_t flags, IAdviseSink *sink)
{
    if (!(aspects & DVASPECT_CONTENT))
        return DV_E_DVASPECT;
    viewSink_ = ComPtr<IAdviseSink>(sink);
    viewAspects_ = sink ? std::uint32_t(DVASPECT_CONTENT) : 0u;
    viewFlags_ = sink ? flags & std::uint32_t(ADVF_ONLYONCE | ADVF_PRIMEFIRST) : 0u;
    // A sink that asks to be primed hears of the view at once.
    if (viewFlags_ & ADVF_PRIMEFIRST)
        ViewChanged();
    return S_OK;
}

HRESULT ControlBase::GetAdvise(std::uint32_t *aspects, std::uint32_t *flags, IAdviseSink **sink)
{
    if (aspects)
        *aspects = viewAspects_;
    if (flags)
        *flags = viewFlags_;
    if (sink) {
        *sink = viewSink_.get();
        if (*sink)
            (*sink)->AddRef();
    }
    return S_OK;
}

void ControlBase::ViewChanged()
{
    ComPtr<IAdviseSink> sink = viewSink_; // held: the sink may replace itself
    if (!sink)
        return;
    if (viewFlags_ & ADVF_ONLYONCE) {
        viewSink_.reset();
        viewAspects_ = viewFlags_ = 0;
    }
    sink->OnViewChange(DVASPECT_CONTENT, -1);
}

} // namespace morvel::webpull
