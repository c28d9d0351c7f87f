// A heap object with one interface besides IUnknown and its own reference
// count: the small objects of the layer (streams, bags, factories, sinks).
#pragma once

#include "com_base.h"

#include <atomic>

namespace morvel::com {

template <class Interface>
class SimpleObject : public Interface {
public:
    SimpleObject(const IID &iid) : iid_(iid) {}
    virtual ~SimpleObject() = default;

    HRESULT QueryInterface(const IID &iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == iid_ || iid == unknownIid()) {
            *out = static_cast<Interface *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    static const IID &unknownIid();
    IID iid_;
    std::atomic<ULONG> refs_{1};
};

} // namespace morvel::com

#include "com_interfaces.h"

template <class Interface>
const morvel::com::IID &morvel::com::SimpleObject<Interface>::unknownIid()
{
    return IID_IUnknown;
}
