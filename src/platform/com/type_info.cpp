// Type information over an interface description: names to dispatch
// identifiers (without regard to case), and property gets and puts with the
// argument converted to the declared type.
#include "com_interfaces.h"
#include "simple_object.h"

#include <QString>

namespace morvel::com {

namespace {

class TypeInfo final : public SimpleObject<ITypeInfo> {
public:
    explicit TypeInfo(const InterfaceDesc *desc) : SimpleObject(IID_ITypeInfo), desc_(desc) {}

    const InterfaceDesc &Describe() override { return *desc_; }

    HRESULT GetIDsOfNames(const std::u16string *names, unsigned count, DISPID *ids) override
    {
        if (!names || !ids)
            return E_POINTER;
        HRESULT result = S_OK;
        for (unsigned i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            const QString wanted = QString::fromStdU16String(names[i]);
            for (const MemberDesc &m : desc_->members) {
                if (wanted.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) {
                    ids[i] = m.id;
                    break;
                }
            }
            if (ids[i] == DISPID_UNKNOWN)
                result = DISP_E_UNKNOWNNAME;
        }
        return result;
    }

    HRESULT Invoke(IDualProperties *object, DISPID id, std::uint16_t flags, DispParams &params, Variant *result,
                   ExcepInfo *excep, unsigned *argErr) override
    {
        const MemberDesc *member = find(id);
        if (!member || !object)
            return DISP_E_MEMBERNOTFOUND;
        HRESULT h;
        if (flags & DISPATCH_PROPERTYPUT) {
            if (params.args.size() != 1)
                return DISP_E_BADPARAMCOUNT;
            Variant value;
            h = changeType(params.args[0], member->type, value);
            if (Failed(h)) {
                if (argErr)
                    *argErr = 0;
                return h;
            }
            h = object->PutProperty(id, value);
        } else if (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) {
            if (!params.args.empty())
                return DISP_E_BADPARAMCOUNT;
            Variant value;
            h = object->GetProperty(id, value);
            if (Succeeded(h) && result)
                *result = std::move(value);
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
        ErrorInfo info;
        if (Failed(h) && GetErrorInfo(info)) {
            if (excep) {
                excep->scode = h;
                excep->source = info.source;
                excep->description = info.description;
                excep->helpFile = info.helpFile;
                excep->helpContext = info.helpContext;
            }
            return DISP_E_EXCEPTION;
        }
        return h;
    }

    HRESULT GetDocumentation(DISPID id, std::u16string *name, std::u16string *help) override
    {
        const MemberDesc *member = find(id);
        if (!member)
            return DISP_E_MEMBERNOTFOUND;
        if (name)
            *name = QString::fromLatin1(member->name).toStdU16String();
        if (help)
            *help = QString::fromLatin1(member->help).toStdU16String();
        return S_OK;
    }

private:
    const MemberDesc *find(DISPID id) const
    {
        for (const MemberDesc &m : desc_->members)
            if (m.id == id)
                return &m;
        return nullptr;
    }
    const InterfaceDesc *desc_;
};

} // namespace

HRESULT CreateTypeInfo(const InterfaceDesc *desc, ITypeInfo **out)
{
    if (!out)
        return E_POINTER;
    if (!desc)
        return E_INVALIDARG;
    *out = new TypeInfo(desc);
    return S_OK;
}

} // namespace morvel::com
