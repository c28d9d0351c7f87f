// The container's client site and event sink.
#include "container.h"

#include <atomic>

namespace morvel::com {

namespace {

template <class Self>
class Counted {
protected:
    ULONG addRef() { return ++refs_; }
    ULONG release(Self *self)
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete self;
        return left;
    }

private:
    std::atomic<ULONG> refs_{1};
};

// A dispatch interface without type information or names: members are
// reached by their identifiers only.
template <class Interface>
class BareDispatch : public Interface {
public:
    HRESULT GetTypeInfoCount(unsigned *count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID &, const std::u16string *, unsigned, LCID, DISPID *) override
    {
        return DISP_E_UNKNOWNNAME;
    }
};

// The site is also the ambient dispatch: a property get of an ambient
// identifier is answered from the source.
class ClientSite final : public IOleClientSite, public BareDispatch<IDispatch>, Counted<ClientSite> {
public:
    explicit ClientSite(AmbientSource ambient) : ambient_(std::move(ambient)) {}
    virtual ~ClientSite() = default;

    HRESULT QueryInterface(const IID &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            *out = static_cast<IOleClientSite *>(this);
        else if (iid == IID_IDispatch)
            *out = static_cast<IDispatch *>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        addRef();
        return S_OK;
    }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(this); }
    HRESULT SaveObject() override { return S_OK; }
    HRESULT ShowObject() override { return S_OK; }

    HRESULT Invoke(DISPID id, const IID &, LCID, std::uint16_t flags, DispParams &, Variant *result, ExcepInfo *,
                   unsigned *) override
    {
        if (!(flags & DISPATCH_PROPERTYGET) || !ambient_)
            return DISP_E_MEMBERNOTFOUND;
        Variant value;
        if (!ambient_(id, value))
            return DISP_E_MEMBERNOTFOUND;
        if (result)
            *result = std::move(value);
        return S_OK;
    }

private:
    AmbientSource ambient_;
};

class EventSink final : public BareDispatch<IEventSink>, Counted<EventSink> {
public:
    EventSink(const IID &iid, EventHandler handler) : iid_(iid), handler_(std::move(handler)) {}
    virtual ~EventSink() = default;

    HRESULT QueryInterface(const IID &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == iid_) {
            *out = static_cast<IDispatch *>(this);
            addRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(this); }
    HRESULT Invoke(DISPID id, const IID &, LCID, std::uint16_t, DispParams &params, Variant *, ExcepInfo *,
                   unsigned *) override
    {
        // A copy: the handler may replace itself while it runs.
        if (EventHandler handler = handler_)
            handler(id, params.args);
        return S_OK;
    }
    void setHandler(EventHandler handler) override { handler_ = std::move(handler); }

private:
    IID iid_;
    EventHandler handler_;
};

} // namespace

HRESULT CreateClientSite(AmbientSource ambient, IOleClientSite **out)
{
    if (!out)
        return E_POINTER;
    *out = new ClientSite(std::move(ambient));
    return S_OK;
}

HRESULT CreateEventSink(const IID &eventIid, EventHandler handler, IEventSink **out)
{
    if (!out)
        return E_POINTER;
    *out = new EventSink(eventIid, std::move(handler));
    return S_OK;
}

} // namespace morvel::com
