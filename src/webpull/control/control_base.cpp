// The framework base of the control objects.
#include "control_base.h"

#include <QString>
#include <algorithm>
#include <climits>
#include <cstring>

namespace morvel::webpull {

using namespace com;

namespace {

constexpr std::uint32_t StreamMagic = 0x12344321;
constexpr std::uint32_t StreamHeaderLength = 8;
// The screen resolution in dots per inch; the library draws nothing on
// screen, so the usual 96 stands for it.
constexpr std::int32_t DotsPerInch = 96;

HRESULT readExact(IStream *stream, void *buffer, ULONG size)
{
    ULONG read = 0;
    const HRESULT h = stream->Read(buffer, size, &read);
    if (Failed(h))
        return h;
    return read == size ? S_OK : E_UNEXPECTED;
}

HRESULT writeExact(IStream *stream, const void *buffer, ULONG size)
{
    ULONG written = 0;
    const HRESULT h = stream->Write(buffer, size, &written);
    if (Failed(h))
        return h;
    return written == size ? S_OK : STG_E_READFAULT;
}

} // namespace

// The conversions work in 64 bits and clamp to 32: a saved extent comes
// from outside and may be any 32-bit value.
namespace {

std::int32_t clamped(std::int64_t value)
{
    return std::int32_t(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

std::int32_t HimetricToPixels(std::int32_t himetric)
{
    return clamped((std::int64_t(himetric) * DotsPerInch + 1270) / 2540);
}

std::int32_t PixelsToHimetric(std::int32_t pixels)
{
    return clamped((std::int64_t(pixels) * 2540 + DotsPerInch / 2) / DotsPerInch);
}

// Connection points -------------------------------------------------------

HRESULT ConnectionPoint::QueryInterface(const IID &iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *out = static_cast<IConnectionPoint *>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ConnectionPoint::AddRef()
{
    return owner_->AddRef();
}

ULONG ConnectionPoint::Release()
{
    return owner_->Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID *iid)
{
    if (!iid)
        return E_POINTER;
    *iid = iid_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer **out)
{
    return owner_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(out));
}

HRESULT ConnectionPoint::Advise(IUnknown *sink, std::uint32_t *cookie)
{
    if (!sink || !cookie)
        return E_POINTER;
    *cookie = 0;
    ComPtr<IUnknown> held;
    HRESULT h = sink->QueryInterface(iid_, held.putVoid());
    if (Failed(h) && events_)
        h = sink->QueryInterface(IID_IDispatch, held.putVoid());
    if (Failed(h))
        return CONNECT_E_NOCONNECTION == h ? h : hr(0x80040202); // CONNECT_E_CANNOTCONNECT
    *cookie = sinks_.add(std::move(held));
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(std::uint32_t cookie)
{
    return sinks_.remove(cookie) ? S_OK : CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::EnumConnections(std::vector<std::pair<IUnknown *, std::uint32_t>> &out)
{
    sinks_.enumerate(out);
    return S_OK;
}

// Identity ----------------------------------------------------------------

ControlBase::ControlBase(IUnknown *outer, ObjectEntry *entry)
    : inner_(this), outer_(outer ? outer : &inner_), entry_(entry), events_(this, entry->eventIid, true),
      notifications_(this, IID_IPropertyNotifySink, false)
{
    himetric_ = {PixelsToHimetric(pixels_.cx), PixelsToHimetric(pixels_.cy)};
    ModuleAddRef();
    std::lock_guard guard(ModuleLock());
    ++entry_->typeInfoUsers;
}

ControlBase::~ControlBase()
{
    DestroyWindows();
    events_.clear();
    notifications_.clear();
    site_.reset();
    {
        // The class's shared type information goes with its last object.
        std::lock_guard guard(ModuleLock());
        if (--entry_->typeInfoUsers == 0 && entry_->typeInfo) {
            entry_->typeInfo->Release();
            entry_->typeInfo = nullptr;
        }
    }
    ModuleRelease();
}

ULONG ControlBase::Inner::Release()
{
    const ULONG left = --refs_;
    if (left == 0)
        delete owner_;
    return left;
}

HRESULT ControlBase::InternalQueryInterface(const IID &iid, void **out)
{
    if (!out)
        return E_POINTER;
    void *p = nullptr;
    if (iid == IID_IUnknown)
        p = static_cast<IUnknown *>(&inner_);
    else if (iid == entry_->defaultIid || iid == IID_IDispatch)
        p = static_cast<IDualProperties *>(this);
    else if (iid == IID_IOleObject)
        p = static_cast<IOleObject *>(this);
    else if (iid == IID_IOleControl)
        p = static_cast<IOleControl *>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject || iid == IID_IOleInPlaceObjectWindowless)
        p = static_cast<IOleInPlaceObjectWindowless *>(this);
    else if (iid == IID_IOleInPlaceActiveObject)
        p = static_cast<IOleInPlaceActiveObject *>(this);
    else if (iid == IID_IViewObjectEx)
        p = static_cast<IViewObjectEx *>(this);
    else if (iid == IID_IPersist || iid == IID_IPersistStreamInit)
        p = static_cast<IPersistStreamInit *>(this);
    else if (iid == IID_IPersistPropertyBag)
        p = static_cast<IPersistPropertyBag *>(this);
    else if (iid == IID_IConnectionPointContainer)
        p = static_cast<IConnectionPointContainer *>(this);
    else if (iid == IID_ISupportErrorInfo)
        p = static_cast<ISupportErrorInfo *>(this);
    else if (iid == IID_ControlFramework)
        p = this;
    // Views, storage, quick activation, class information and pages.
    else if (iid == IID_IViewObject || iid == IID_IViewObject2)
        p = static_cast<IViewObjectEx *>(this);
    else if (iid == IID_IPersistStorage)
        p = static_cast<IPersistStorage *>(this);
    else if (iid == IID_IQuickActivate)
        p = static_cast<IQuickActivate *>(this);
    else if (iid == IID_IPointerInactive)
        p = static_cast<IPointerInactive *>(this);
    else if (iid == IID_IProvideClassInfo)
        p = static_cast<IProvideClassInfo *>(this);
    else if (iid == IID_ISpecifyPropertyPages)
        p = static_cast<ISpecifyPropertyPages *>(this);
    if (!p) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    *out = p;
    if (iid == IID_IUnknown)
        inner_.AddRef();
    else
        AddRef();
    return S_OK;
}

// Dispatch ----------------------------------------------------------------

HRESULT ControlBase::TypeInfo(ITypeInfo **out)
{
    std::lock_guard guard(ModuleLock());
    if (!entry_->typeInfo) {
        const HRESULT h = CreateTypeInfo(&Description(), &entry_->typeInfo);
        if (Failed(h))
            return h;
    }
    *out = entry_->typeInfo;
    (*out)->AddRef();
    return S_OK;
}

HRESULT ControlBase::GetTypeInfoCount(unsigned *count)
{
    if (!count)
        return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT ControlBase::GetTypeInfo(unsigned index, LCID, ITypeInfo **out)
{
    if (index != 0)
        return DISP_E_BADINDEX;
    if (!out)
        return E_POINTER;
    return TypeInfo(out);
}

HRESULT ControlBase::GetIDsOfNames(const IID &iid, const std::u16string *names, unsigned count, LCID, DISPID *ids)
{
    if (!(iid == GUID_NULL))
        return E_INVALIDARG;
    ComPtr<ITypeInfo> info;
    const HRESULT h = TypeInfo(info.put());
    return Failed(h) ? h : info->GetIDsOfNames(names, count, ids);
}

HRESULT ControlBase::Invoke(DISPID id, const IID &iid, LCID, std::uint16_t flags, DispParams &params,
                            Variant *result, ExcepInfo *excep, unsigned *argErr)
{
    if (!(iid == GUID_NULL))
        return E_INVALIDARG;
    ComPtr<ITypeInfo> info;
    const HRESULT h = TypeInfo(info.put());
    if (Failed(h))
        return h;
    SetErrorInfo(nullptr);
    return info->Invoke(this, id, flags, params, result, excep, argErr);
}

HRESULT ControlBase::InterfaceSupportsErrorInfo(const IID &iid)
{
    return iid == entry_->defaultIid ? S_OK : S_FALSE;
}

// Embedding ---------------------------------------------------------------

HRESULT ControlBase::SetClientSite(IOleClientSite *site)
{
    controlSite_.reset();
    simpleFrameSite_.reset();
    site_ = ComPtr<IOleClientSite>(site);
    userModeFetched_ = false;
    if (site) {
        queryInterface(site, IID_IOleControlSite, controlSite_);
        if (entry_->miscStatus & OLEMISC_SIMPLEFRAME)
            queryInterface(site, IID_ISimpleFrameSite, simpleFrameSite_);
    }
    return S_OK;
}

HRESULT ControlBase::GetClientSite(IOleClientSite **site)
{
    if (!site)
        return E_POINTER;
    *site = site_.get();
    if (*site)
        (*site)->AddRef();
    return S_OK;
}

HRESULT ControlBase::EnumVerbs(std::vector<std::int32_t> &verbs)
{
    verbs.clear();
    const std::uint32_t misc = entry_->miscStatus;
    if (!(misc & OLEMISC_INVISIBLEATRUNTIME) || (misc & OLEMISC_ACTIVATEWHENVISIBLE))
        verbs.insert(verbs.end(), {-1, -3, -5, 0});
    if (!(misc & OLEMISC_NOUIACTIVATE))
        verbs.push_back(-4);
    if (entry_->propertyPages)
        verbs.push_back(1);
    return verbs.empty() ? OLEOBJ_E_NOVERBS : S_OK;
}

HRESULT ControlBase::GetUserType(std::u16string *name)
{
    if (!name)
        return E_POINTER;
    *name = QString::fromLatin1(entry_->name).toStdU16String();
    return S_OK;
}

HRESULT ControlBase::SetExtent(std::uint32_t aspect, const Size &himetric)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    const Size pixels{HimetricToPixels(himetric.cx), HimetricToPixels(himetric.cy)};
    if (!OnSetExtent(pixels))
        return E_FAIL;
    pixels_ = pixels;
    himetric_ = himetric;
    // The site places an active object; an inactive window is resized here.
    if (inPlaceActive_ && inPlaceSite_) {
        Rect pos = position_;
        pos.right = pos.left + pixels.cx;
        pos.bottom = pos.top + pixels.cy;
        inPlaceSite_->OnPosRectChange(pos);
    } else if (hwnd_) {
        msgwin::RECT now;
        msgwin::GetWindowRect(OuterWindow(), &now);
        PlaceWindows({now.left, now.top, now.left + pixels.cx, now.top + pixels.cy});
    }
    return S_OK;
}

HRESULT ControlBase::GetExtent(std::uint32_t aspect, Size *himetric)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!himetric)
        return E_POINTER;
    *himetric = himetric_;
    return S_OK;
}

HRESULT ControlBase::GetMiscStatus(std::uint32_t aspect, std::uint32_t *status)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!status)
        return E_POINTER;
    *status = entry_->miscStatus;
    return S_OK;
}


HRESULT ControlBase::OnAmbientPropertyChange(DISPID id)
{
    if (id == DISPID_AMBIENT_USERMODE || id == DISPID_UNKNOWN)
        userModeFetched_ = false;
    AmbientPropertyChanged(id);
    return S_OK;
}

bool ControlBase::Ambient(DISPID id, Variant &value)
{
    ComPtr<IDispatch> ambient;
    if (!site_ || Failed(site_->QueryInterface(IID_IDispatch, ambient.putVoid())))
        return false;
    DispParams none;
    Variant got;
    if (Failed(ambient->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, none, &got, nullptr, nullptr)))
        return false;
    return Succeeded(changeType(got, varType(value), value));
}

bool ControlBase::UserMode()
{
    if (!userModeFetched_) {
        Variant mode = true;
        userMode_ = Ambient(DISPID_AMBIENT_USERMODE, mode) ? std::get<bool>(mode) : true;
        userModeFetched_ = true;
    }
    return userMode_;
}

// View --------------------------------------------------------------------

HRESULT ControlBase::GetRect(std::uint32_t aspect, Rect *rect)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!rect)
        return E_POINTER;
    *rect = {0, 0, himetric_.cx, himetric_.cy};
    return S_OK;
}

HRESULT ControlBase::QueryHitPoint(std::uint32_t aspect, const Rect &b, std::int32_t x, std::int32_t y,
                                   std::uint32_t *hit)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!hit)
        return E_POINTER;
    *hit = x >= b.left && x < b.right && y >= b.top && y < b.bottom ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT ControlBase::QueryHitRect(std::uint32_t aspect, const Rect &b, const Rect &t, std::uint32_t *hit)
{
    if (aspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!hit)
        return E_POINTER;
    const bool meets = t.left < b.right && b.left < t.right && t.top < b.bottom && b.top < t.bottom;
    *hit = meets ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

// Persistence -------------------------------------------------------------

HRESULT ControlBase::GetClassID(CLSID *clsid)
{
    if (!clsid)
        return E_POINTER;
    *clsid = entry_->clsid;
    return S_OK;
}

HRESULT ControlBase::InitNew()
{
    return InitializeNewState() ? S_OK : E_FAIL;
}

HRESULT ControlBase::Load(IStream *stream)
{
    if (!stream)
        return E_POINTER;
    std::uint32_t header[2] = {};
    if (Failed(readExact(stream, header, sizeof header)) || header[0] != StreamMagic ||
        header[1] != StreamHeaderLength)
        return E_UNEXPECTED;
    std::int32_t extent[2] = {};
    if (Failed(readExact(stream, extent, sizeof extent)))
        return E_UNEXPECTED;
    const HRESULT h = LoadBinaryState(stream);
    if (Failed(h))
        return h;
    himetric_ = {extent[0], extent[1]};
    pixels_ = {HimetricToPixels(extent[0]), HimetricToPixels(extent[1])};
    return S_OK;
}

HRESULT ControlBase::Save(IStream *stream, bool clearDirty)
{
    if (!stream)
        return E_POINTER;
    const std::uint32_t header[2] = {StreamMagic, StreamHeaderLength};
    const std::int32_t extent[2] = {himetric_.cx, himetric_.cy};
    HRESULT h = writeExact(stream, header, sizeof header);
    if (Succeeded(h))
        h = writeExact(stream, extent, sizeof extent);
    if (Succeeded(h))
        h = SaveBinaryState(stream);
    if (Succeeded(h) && clearDirty)
        dirty_ = false;
    if (Succeeded(h))
        SendOnSave();
    return h;
}

HRESULT ControlBase::Load(IPropertyBag *bag, IErrorLog *log)
{
    if (!bag)
        return E_POINTER;
    Variant x = std::int32_t(0), y = std::int32_t(0);
    const std::int32_t cx = Succeeded(bag->Read(u"_ExtentX", x, log)) ? std::get<std::int32_t>(x) : 100;
    const std::int32_t cy = Succeeded(bag->Read(u"_ExtentY", y, log)) ? std::get<std::int32_t>(y) : 50;
    himetric_ = {cx, cy};
    pixels_ = {HimetricToPixels(cx), HimetricToPixels(cy)};
    return LoadTextState(bag, log);
}

HRESULT ControlBase::Save(IPropertyBag *bag, bool clearDirty, bool saveAll)
{
    if (!bag)
        return E_POINTER;
    HRESULT h = bag->Write(u"_ExtentX", std::int32_t(himetric_.cx));
    if (Succeeded(h))
        h = bag->Write(u"_ExtentY", std::int32_t(himetric_.cy));
    if (Succeeded(h))
        h = SaveTextState(bag, saveAll);
    if (Succeeded(h) && clearDirty)
        dirty_ = false;
    return h;
}

// Connection points -------------------------------------------------------

HRESULT ControlBase::EnumConnectionPoints(std::vector<IConnectionPoint *> &out)
{
    out = {&events_, &notifications_};
    AddRef();
    AddRef();
    return S_OK;
}

HRESULT ControlBase::FindConnectionPoint(const IID &iid, IConnectionPoint **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == entry_->eventIid || iid == IID_IDispatch)
        *out = &events_;
    else if (iid == IID_IPropertyNotifySink)
        *out = &notifications_;
    else
        return E_NOINTERFACE;
    (*out)->AddRef();
    return S_OK;
}

void ControlBase::FireEvent(DISPID id, std::vector<Variant> args)
{
    for (const ComPtr<IUnknown> &sink : events_.sinks()) {
        auto *dispatch = static_cast<IDispatch *>(sink.get());
        DispParams params{args};
        dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, params, nullptr, nullptr, nullptr);
    }
}

void ControlBase::PropertyChanged(DISPID id)
{
    for (const ComPtr<IUnknown> &sink : notifications_.sinks())
        static_cast<IPropertyNotifySink *>(sink.get())->OnChanged(id);
}

} // namespace morvel::webpull
