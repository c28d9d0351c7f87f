// A property bag in memory: named variants.
#include "com_interfaces.h"
#include "simple_object.h"

#include <map>

namespace morvel::com {

namespace {

class MemoryPropertyBag final : public SimpleObject<IPropertyBag> {
public:
    MemoryPropertyBag() : SimpleObject(IID_IPropertyBag) {}

    HRESULT Read(const std::u16string &name, Variant &value, IErrorLog *) override
    {
        auto it = values_.find(name);
        if (it == values_.end())
            return E_INVALIDARG;
        if (varType(value) == VarType::Empty)
            value = it->second;
        else
            return changeType(it->second, varType(value), value);
        return S_OK;
    }
    HRESULT Write(const std::u16string &name, const Variant &value) override
    {
        values_[name] = value;
        return S_OK;
    }

private:
    std::map<std::u16string, Variant> values_;
};

} // namespace

HRESULT CreateMemoryPropertyBag(IPropertyBag **out)
{
    if (!out)
        return E_POINTER;
    *out = new MemoryPropertyBag;
    return S_OK;
}

} // namespace morvel::com
