// The advise sinks of an object, each under a cookie of its own (counters,
// never pointers).
#include "com_interfaces.h"
#include "simple_object.h"
#include "sink_list.h"

namespace morvel::com {

namespace {

class AdviseHolder final : public SimpleObject<IOleAdviseHolder> {
public:
    AdviseHolder() : SimpleObject(IID_IOleAdviseHolder) {}

    HRESULT Advise(IAdviseSink *sink, std::uint32_t *cookie) override
    {
        if (!cookie)
            return E_POINTER;
        *cookie = 0;
        if (!sink)
            return E_INVALIDARG;
        *cookie = sinks_.add(ComPtr<IAdviseSink>(sink));
        return S_OK;
    }
    HRESULT Unadvise(std::uint32_t cookie) override
    {
        return sinks_.remove(cookie) ? S_OK : OLE_E_NOCONNECTION;
    }
    HRESULT EnumAdvise(std::vector<std::pair<IAdviseSink *, std::uint32_t>> &out) override
    {
        sinks_.enumerate(out);
        return S_OK;
    }
    HRESULT SendOnSave() override
    {
        for (const ComPtr<IAdviseSink> &sink : sinks_.held())
            sink->OnSave();
        return S_OK;
    }
    HRESULT SendOnClose() override
    {
        for (const ComPtr<IAdviseSink> &sink : sinks_.held())
            sink->OnClose();
        return S_OK;
    }

private:
    SinkList<IAdviseSink> sinks_;
};

} // namespace

HRESULT CreateOleAdviseHolder(IOleAdviseHolder **out)
{
    if (!out)
        return E_POINTER;
    *out = new AdviseHolder;
    return S_OK;
}

} // namespace morvel::com
