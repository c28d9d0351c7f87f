// Type information over an interface description: names to dispatch
// identifiers (without regard to case), and property gets and puts with the
// argument converted to the declared type.
#include "com_interfaces.h"
#include "simple_object.h"

#include <QString>

namespace morvel::com {

namespace {

HRESULT documentType(const char *typeName, const char *typeHelp, std::u16string *name, std::u16string *help)
{
    if (name)
        *name = QString::fromLatin1(typeName).toStdU16String();
    if (help)
        *help = QString::fromLatin1(typeHelp).toStdU16String();
    return S_OK;
}

// A class: its name, its help text and its interfaces; no members of its
// own, so nothing to name or call.
class ClassTypeInfo final : public SimpleObject<ITypeInfo> {
public:
    explicit ClassTypeInfo(const ClassDesc *desc)
        : SimpleObject(IID_ITypeInfo), desc_(desc), self_{desc->clsid, desc->name, desc->help, {}}
    {
    }

    const InterfaceDesc &Describe() override { return self_; }
    HRESULT GetIDsOfNames(const std::u16string *names, unsigned count, DISPID *ids) override
    {
        if (!names || !ids)
            return E_POINTER;
        for (unsigned i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(IDualProperties *, DISPID, std::uint16_t, DispParams &, Variant *, ExcepInfo *, unsigned *) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT GetDocumentation(DISPID id, std::u16string *name, std::u16string *help) override
    {
        return id == DISPID_UNKNOWN ? documentType(desc_->name, desc_->help, name, help) : DISP_E_MEMBERNOTFOUND;
    }
    HRESULT GetImplementedTypes(std::vector<std::pair<std::uint32_t, ComPtr<ITypeInfo>>> &out) override;

private:
    const ClassDesc *desc_;
    InterfaceDesc self_;
};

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
        if (id == DISPID_UNKNOWN) // the interface itself
            return documentType(desc_->name, desc_->help, name, help);
        const MemberDesc *member = find(id);
        if (!member)
            return DISP_E_MEMBERNOTFOUND;
        if (name)
            *name = QString::fromLatin1(member->name).toStdU16String();
        if (help)
            *help = QString::fromLatin1(member->help).toStdU16String();
        return S_OK;
    }

    HRESULT GetImplementedTypes(std::vector<std::pair<std::uint32_t, ComPtr<ITypeInfo>>> &out) override
    {
        out.clear();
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

HRESULT ClassTypeInfo::GetImplementedTypes(std::vector<std::pair<std::uint32_t, ComPtr<ITypeInfo>>> &out)
{
    out.clear();
    for (const ImplementedInterface &i : desc_->interfaces) {
        ComPtr<ITypeInfo> info;
        *info.put() = new TypeInfo(i.desc);
        out.emplace_back(i.flags, std::move(info));
    }
    return S_OK;
}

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

HRESULT CreateClassTypeInfo(const ClassDesc *desc, ITypeInfo **out)
{
    if (!out)
        return E_POINTER;
    if (!desc)
        return E_INVALIDARG;
    *out = new ClassTypeInfo(desc);
    return S_OK;
}

} // namespace morvel::com
