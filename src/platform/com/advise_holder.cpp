// The advise holder: an object's advise sinks with their cookies, each told
// of a save, a close or a rename in the order it was connected.
#include "com_interfaces.h"
#include "simple_object.h"

namespace morvel::com {

namespace {

class AdviseHolder final : public SimpleObject<IOleAdviseHolder> {
public:
    AdviseHolder() : SimpleObject(IID_IOleAdviseHolder) {}

    HRESULT Advise(IAdviseSink *sink, std::uint32_t *cookie) override
    {
        if (!sink || !cookie)
            return E_INVALIDARG;
        *cookie = nextCookie_++;
        sinks_.emplace_back(*cookie, ComPtr<IAdviseSink>(sink));
        return S_OK;
    }
    HRESULT Unadvise(std::uint32_t cookie) override
    {
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
            if (it->first == cookie) {
                ComPtr<IAdviseSink> gone = std::move(it->second);
                sinks_.erase(it);
                return S_OK;
            }
        }
        return hr(0x80040003); // OLE_E_NOCONNECTION
    }
    HRESULT EnumAdvise(std::vector<std::pair<IAdviseSink *, std::uint32_t>> &out) override
    {
        out.clear();
        for (auto &[cookie, sink] : sinks_) {
            sink->AddRef();
            out.emplace_back(sink.get(), cookie);
        }
        return S_OK;
    }
    HRESULT SendOnSave() override { return tell(&IAdviseSink::OnSave); }
    HRESULT SendOnClose() override { return tell(&IAdviseSink::OnClose); }
    HRESULT SendOnRename() override { return tell(&IAdviseSink::OnRename); }

private:
    // A copy of the list: a sink may unadvise while it is told.
    HRESULT tell(void (IAdviseSink::*what)())
    {
        std::vector<ComPtr<IAdviseSink>> now;
        for (auto &entry : sinks_)
            now.push_back(entry.second);
        for (auto &sink : now)
            (sink.get()->*what)();
        return S_OK;
    }

    std::uint32_t nextCookie_ = 1;
    std::vector<std::pair<std::uint32_t, ComPtr<IAdviseSink>>> sinks_;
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
