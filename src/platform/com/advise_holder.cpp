// The advise sinks of an object, each under a cookie of its own (counters,
// never pointers).
#include "com_interfaces.h"
#include "simple_object.h"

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
        *cookie = next_++;
        sinks_.emplace_back(*cookie, ComPtr<IAdviseSink>(sink));
        return S_OK;
    }
    HRESULT Unadvise(std::uint32_t cookie) override
    {
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
            if (it->first == cookie) {
                ComPtr<IAdviseSink> gone = std::move(it->second); // released after the list is consistent
                sinks_.erase(it);
                return S_OK;
            }
        }
        return OLE_E_NOCONNECTION;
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
    HRESULT SendOnSave() override
    {
        for (const ComPtr<IAdviseSink> &sink : held())
            sink->OnSave();
        return S_OK;
    }
    HRESULT SendOnClose() override
    {
        for (const ComPtr<IAdviseSink> &sink : held())
            sink->OnClose();
        return S_OK;
    }

private:
    // A copy: a sink may unadvise while it is told.
    std::vector<ComPtr<IAdviseSink>> held() const
    {
        std::vector<ComPtr<IAdviseSink>> out;
        for (const auto &entry : sinks_)
            out.push_back(entry.second);
        return out;
    }

    std::uint32_t next_ = 1;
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
