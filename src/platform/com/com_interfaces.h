// The interfaces of the control protocol: class factory, dispatch with its
// type information, streams, property bags, persistence, connection points,
// embedding (client site, object, view) and error support.
#pragma once

#include "com_base.h"
#include "msgwin.h"

#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace morvel::com {

#define MRVCOM_IID(name, d1, d2, d3, ...) inline constexpr IID IID_##name{d1, d2, d3, {__VA_ARGS__}};
MRVCOM_IID(IUnknown, 0xC66502F3, 0x2610, 0x4ABE, 0x82, 0x27, 0xDA, 0x97, 0x9A, 0x55, 0x8E, 0x2A)
MRVCOM_IID(IClassFactory, 0x591B1DF3, 0xDDB7, 0x45D8, 0xA7, 0x1C, 0x64, 0xD2, 0x14, 0x54, 0xD5, 0x0E)
MRVCOM_IID(IDispatch, 0xC42CD3AB, 0xFC10, 0x4925, 0x9C, 0x70, 0x35, 0xA3, 0x05, 0x9C, 0xA9, 0xDD)
MRVCOM_IID(ITypeInfo, 0x33B5CEAB, 0x9EFF, 0x438A, 0xB5, 0xB2, 0x98, 0x5A, 0xE2, 0xCC, 0xF2, 0xB1)
MRVCOM_IID(IStream, 0xE6F81AB1, 0x6FCE, 0x4B28, 0x88, 0x62, 0xA5, 0x09, 0x28, 0x0F, 0x88, 0xC9)
MRVCOM_IID(IPersist, 0x53C4E92D, 0x7B34, 0x4C0D, 0xB5, 0xDB, 0xAB, 0xBD, 0xE9, 0xB7, 0x69, 0x1C)
MRVCOM_IID(IPersistStreamInit, 0x72845C8A, 0x0A59, 0x4084, 0x8A, 0x40, 0x7B, 0xFF, 0xB5, 0x2F, 0xBC, 0xA2)
MRVCOM_IID(IPropertyBag, 0xB4D2138B, 0x68EA, 0x465E, 0x8F, 0xC9, 0x95, 0x9C, 0x7D, 0xD7, 0xC1, 0xDB)
MRVCOM_IID(IPersistPropertyBag, 0x65D67839, 0x28F6, 0x4F5C, 0x8B, 0x0E, 0x58, 0x62, 0x2D, 0x73, 0x43, 0xF4)
MRVCOM_IID(IConnectionPointContainer, 0xC35E8AA1, 0x1584, 0x4E40, 0x9E, 0x7B, 0x88, 0x27, 0x76, 0x2B, 0xED, 0x5E)
MRVCOM_IID(IConnectionPoint, 0x57319918, 0xD4E0, 0x4FAD, 0xA0, 0xDC, 0xDF, 0x82, 0x97, 0xB4, 0x1D, 0xB2)
MRVCOM_IID(IOleClientSite, 0x49F87C5B, 0xFBC6, 0x472A, 0x8D, 0x57, 0xFC, 0xF4, 0x75, 0x50, 0x6C, 0xCD)
MRVCOM_IID(IOleObject, 0x3610E3E3, 0x6890, 0x43AA, 0x8F, 0x45, 0xEE, 0xAF, 0x7D, 0x32, 0x9B, 0x81)
MRVCOM_IID(IOleControl, 0x0C75BC3C, 0x5757, 0x4B67, 0x82, 0x9F, 0xE0, 0x95, 0xA7, 0x09, 0xB7, 0x3C)
MRVCOM_IID(IViewObjectEx, 0x6703893C, 0x2F64, 0x4020, 0xB6, 0x53, 0x51, 0x2B, 0xBE, 0x2A, 0x3A, 0x96)
MRVCOM_IID(ISupportErrorInfo, 0xFC2E1732, 0x707D, 0x4035, 0x9E, 0x6B, 0xEE, 0x7E, 0x43, 0xC6, 0xA7, 0xFB)
MRVCOM_IID(IPropertyNotifySink, 0xAD15BBAA, 0xC32B, 0x4C04, 0x90, 0x5C, 0x39, 0xC9, 0x60, 0x18, 0xAA, 0x31)
// Views, storages, quick activation and class information.
MRVCOM_IID(IViewObject, 0x8C0D2B98, 0xE228, 0x4712, 0x86, 0xF3, 0x61, 0xCF, 0xE4, 0x60, 0x2A, 0xB6)
MRVCOM_IID(IViewObject2, 0xFE8854B7, 0xA0D9, 0x493F, 0xB8, 0x42, 0xB9, 0x8E, 0x09, 0xDF, 0xAF, 0x3E)
MRVCOM_IID(IAdviseSink, 0x3AA233BC, 0x3AA8, 0x4547, 0xB0, 0x61, 0x65, 0x2E, 0xCA, 0xC6, 0x63, 0xE4)
MRVCOM_IID(IOleAdviseHolder, 0x964A633C, 0x7DE2, 0x4A0F, 0x8B, 0xA1, 0x84, 0xF4, 0xF4, 0x99, 0xF1, 0x16)
MRVCOM_IID(IStorage, 0xA19C7BB5, 0x54A3, 0x4409, 0xAE, 0x1B, 0x7A, 0xB8, 0x87, 0x39, 0x0E, 0x34)
MRVCOM_IID(IPersistStorage, 0xEA9A5429, 0xCA80, 0x4CD6, 0x81, 0x95, 0x98, 0x73, 0x8B, 0x0C, 0x52, 0x92)
MRVCOM_IID(IQuickActivate, 0xF79DFF4F, 0xA346, 0x4109, 0x8E, 0x07, 0x34, 0x94, 0x03, 0xFE, 0x57, 0xF3)
MRVCOM_IID(IPointerInactive, 0x3AAFCF20, 0xBA93, 0x46A0, 0xB9, 0x79, 0xCF, 0x8D, 0x20, 0x9F, 0x07, 0xC4)
MRVCOM_IID(IProvideClassInfo, 0x4BE01C90, 0x4051, 0x4726, 0xB2, 0xEB, 0x13, 0x40, 0xE5, 0x10, 0x90, 0xD7)
MRVCOM_IID(ISpecifyPropertyPages, 0x18B36C3E, 0xE91B, 0x408D, 0xAA, 0x2E, 0xB2, 0xED, 0x14, 0x86, 0x1D, 0xFA)
#undef MRVCOM_IID

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown *outer, const IID &iid, void **out) = 0;
    virtual HRESULT LockServer(bool lock) = 0;
};

// Arguments in their natural order, each with its own type (no packing).
struct DispParams {
    std::vector<Variant> args;
};
struct ExcepInfo {
    HRESULT scode = 0;
    std::u16string source;
    std::u16string description;
    std::u16string helpFile;
    std::uint32_t helpContext = 0;
};
enum : std::uint16_t { DISPATCH_METHOD = 1, DISPATCH_PROPERTYGET = 2, DISPATCH_PROPERTYPUT = 4 };

struct ITypeInfo;

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(unsigned *count) = 0;
    virtual HRESULT GetTypeInfo(unsigned index, LCID lcid, ITypeInfo **out) = 0;
    virtual HRESULT GetIDsOfNames(const IID &iid, const std::u16string *names, unsigned count, LCID lcid,
                                  DISPID *ids) = 0;
    virtual HRESULT Invoke(DISPID id, const IID &iid, LCID lcid, std::uint16_t flags, DispParams &params,
                           Variant *result, ExcepInfo *excep, unsigned *argErr) = 0;
};

// A dual interface: the dispatch entry points plus direct property access
// by dispatch identifier, which the type information calls.
struct IDualProperties : IDispatch {
    virtual HRESULT GetProperty(DISPID id, Variant &value) = 0;
    virtual HRESULT PutProperty(DISPID id, const Variant &value) = 0;
};

enum class MemberKind { Property, Event, EnumValue };
struct MemberDesc {
    DISPID id;
    const char *name;
    VarType type;
    const char *help;
    // Events: the parameters' types and names.
    std::vector<std::pair<VarType, const char *>> params = {};
};
struct InterfaceDesc {
    IID iid;
    const char *name;
    const char *help;
    std::vector<MemberDesc> members;
};

struct ITypeInfo : IUnknown {
    virtual const InterfaceDesc &Describe() = 0;
    virtual HRESULT GetIDsOfNames(const std::u16string *names, unsigned count, DISPID *ids) = 0;
    // Calls the member on object: a property get or put, its argument
    // converted to the declared type. A failure that left error information
    // becomes DISP_E_EXCEPTION with excep filled from it.
    virtual HRESULT Invoke(IDualProperties *object, DISPID id, std::uint16_t flags, DispParams &params,
                           Variant *result, ExcepInfo *excep, unsigned *argErr) = 0;
    virtual HRESULT GetDocumentation(DISPID id, std::u16string *name, std::u16string *help) = 0;
    // A class's interfaces, each with its IMPLTYPEFLAG_* bits; none for an
    // interface's own information.
    virtual HRESULT GetImplementedTypes(std::vector<std::pair<std::uint32_t, ComPtr<ITypeInfo>>> &out) = 0;
};

enum StreamSeek { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
struct IStream : IUnknown {
    virtual HRESULT Read(void *buffer, ULONG size, ULONG *read) = 0;
    virtual HRESULT Write(const void *buffer, ULONG size, ULONG *written) = 0;
    virtual HRESULT Seek(std::int64_t move, StreamSeek origin, std::uint64_t *position) = 0;
    virtual HRESULT Stat(std::uint64_t *size) = 0;
    // Makes the written bytes durable where the stream has a medium behind
    // it (a file); a stream over memory has nothing to do.
    virtual HRESULT Commit() = 0;
};

struct IErrorLog;
struct IPropertyBag : IUnknown {
    // An absent name gives E_INVALIDARG. A wanted type other than Empty
    // converts the value.
    virtual HRESULT Read(const std::u16string &name, Variant &value, IErrorLog *log) = 0;
    virtual HRESULT Write(const std::u16string &name, const Variant &value) = 0;
};

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID *clsid) = 0;
};
struct IPersistStreamInit : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream *stream) = 0;
    virtual HRESULT Save(IStream *stream, bool clearDirty) = 0;
    virtual HRESULT GetSizeMax(std::uint64_t *size) = 0;
    virtual HRESULT InitNew() = 0;
};
struct IPersistPropertyBag : IPersist {
    virtual HRESULT InitNew() = 0;
    virtual HRESULT Load(IPropertyBag *bag, IErrorLog *log) = 0;
    virtual HRESULT Save(IPropertyBag *bag, bool clearDirty, bool saveAll) = 0;
};

struct IConnectionPointContainer;
struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID *iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer **out) = 0;
    virtual HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
    // The live connections: pairs of sink and cookie (sinks add-referenced).
    virtual HRESULT EnumConnections(std::vector<std::pair<IUnknown *, std::uint32_t>> &out) = 0;
};
struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(std::vector<IConnectionPoint *> &out) = 0;
    virtual HRESULT FindConnectionPoint(const IID &iid, IConnectionPoint **out) = 0;
};
struct IPropertyNotifySink : IUnknown {
    virtual HRESULT OnChanged(DISPID id) = 0;
    virtual HRESULT OnRequestEdit(DISPID id) = 0;
};

// The container's side. Ambient properties are read through the site's
// IDispatch (property get by identifier).
struct IOleClientSite : IUnknown {
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT ShowObject() = 0;
};
constexpr DISPID DISPID_AMBIENT_USERMODE = -709;
constexpr DISPID DISPID_AMBIENT_MESSAGEREFLECT = -706;
constexpr DISPID DISPID_UNKNOWN = -1;

enum : std::uint32_t { DVASPECT_CONTENT = 1, DVASPECT_OPAQUE = 16, DVASPECT_TRANSPARENT = 32 };
struct Size {
    std::int32_t cx = 0, cy = 0;
};
struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Views, advise sinks and the device a view draws on ----------------------
// Drawing goes through a painter: over an image, a widget or a printer.
// There are no metafile devices.
using DeviceContext = QPainter;
// A target device's description; nothing here describes one, so views
// take it for the screen.
struct DeviceTarget;

enum : std::uint32_t { ADVF_PRIMEFIRST = 2, ADVF_ONLYONCE = 4 };
enum : std::uint32_t { VIEWSTATUS_OPAQUE = 1 };

// The container's sink for changes of an object: its view, its saves, its
// closing.
struct IAdviseSink : IUnknown {
    virtual void OnViewChange(std::uint32_t aspect, std::int32_t lindex) = 0;
    virtual void OnSave() = 0;
    virtual void OnClose() = 0;
};
// The sinks of an object with their cookies (counters).
struct IOleAdviseHolder : IUnknown {
    virtual HRESULT Advise(IAdviseSink *sink, std::uint32_t *cookie) = 0;
    // OLE_E_NOCONNECTION for an unknown cookie.
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
    // Pairs of sink and cookie (sinks add-referenced).
    virtual HRESULT EnumAdvise(std::vector<std::pair<IAdviseSink *, std::uint32_t>> &out) = 0;
    virtual HRESULT SendOnSave() = 0;
    virtual HRESULT SendOnClose() = 0;
};

// A logical palette: colours as 0x00BBGGRR.
using ColourSet = std::vector<std::uint32_t>;
// Asked now and then during a long drawing; false stops it.
using ContinueDrawing = bool (*)(std::uintptr_t argument);

struct IViewObject : IUnknown {
    // Bounds and window bounds in the device's pixels.
    virtual HRESULT Draw(std::uint32_t aspect, std::int32_t lindex, void *aspectInfo, const DeviceTarget *target,
                         DeviceContext *targetInfo, DeviceContext *draw, const Rect *bounds,
                         const Rect *windowBounds, ContinueDrawing keepGoing, std::uintptr_t keepGoingArgument) = 0;
    // S_FALSE and an empty set when the object draws with no set of its own.
    virtual HRESULT GetColorSet(std::uint32_t aspect, std::int32_t lindex, void *aspectInfo,
                                const DeviceTarget *target, DeviceContext *targetInfo, ColourSet *colours) = 0;
    virtual HRESULT Freeze(std::uint32_t aspect, std::int32_t lindex, void *aspectInfo, std::uint32_t *freeze) = 0;
    virtual HRESULT Unfreeze(std::uint32_t freeze) = 0;
    virtual HRESULT SetAdvise(std::uint32_t aspects, std::uint32_t flags, IAdviseSink *sink) = 0;
    // Each output may be null.
    virtual HRESULT GetAdvise(std::uint32_t *aspects, std::uint32_t *flags, IAdviseSink **sink) = 0;
};
struct IViewObject2 : IViewObject {
    virtual HRESULT GetExtent(std::uint32_t aspect, std::int32_t lindex, const DeviceTarget *target,
                              Size *himetric) = 0;
};

struct IOleObject : IUnknown {
    // Runs a verb: the standard ones are the OLEIVERB_ values below.
    virtual HRESULT DoVerb(std::int32_t verb, const msgwin::MSG *msg, IOleClientSite *activeSite,
                           std::int32_t index, msgwin::HWND parent, const Rect *pos) = 0;
    virtual HRESULT SetClientSite(IOleClientSite *site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite **site) = 0;
    virtual HRESULT EnumVerbs(std::vector<std::int32_t> &verbs) = 0;
    virtual HRESULT GetUserType(std::u16string *name) = 0;
    virtual HRESULT SetExtent(std::uint32_t aspect, const Size &himetric) = 0;
    virtual HRESULT GetExtent(std::uint32_t aspect, Size *himetric) = 0;
    virtual HRESULT GetMiscStatus(std::uint32_t aspect, std::uint32_t *status) = 0;
    virtual HRESULT Close() = 0;
    // The container's advise sinks, kept in an OLE advise holder.
    virtual HRESULT Advise(IAdviseSink *sink, std::uint32_t *cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
    virtual HRESULT EnumAdvise(std::vector<std::pair<IAdviseSink *, std::uint32_t>> &out) = 0;
};
struct ControlInfo {
    std::uint32_t accelerators = 0; // how many keys the control answers
    std::uint32_t flags = 0;
};
struct IOleControl : IUnknown {
    virtual HRESULT GetControlInfo(ControlInfo *info) = 0;
    virtual HRESULT OnMnemonic(const msgwin::MSG *msg) = 0;
    virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
    virtual HRESULT FreezeEvents(bool freeze) = 0;
};
enum : std::uint32_t { HITRESULT_OUTSIDE = 0, HITRESULT_HIT = 3 };
struct IViewObjectEx : IViewObject2 {
    virtual HRESULT GetRect(std::uint32_t aspect, Rect *rect) = 0;
    virtual HRESULT QueryHitPoint(std::uint32_t aspect, const Rect &bounds, std::int32_t x, std::int32_t y,
                                  std::uint32_t *hit) = 0;
    virtual HRESULT QueryHitRect(std::uint32_t aspect, const Rect &bounds, const Rect &test,
                                 std::uint32_t *hit) = 0;
    // VIEWSTATUS_* bits.
    virtual HRESULT GetViewStatus(std::uint32_t *status) = 0;
    virtual HRESULT GetNaturalExtent(std::uint32_t aspect, Size *himetric) = 0;
};

struct ISupportErrorInfo : IUnknown {
    virtual HRESULT InterfaceSupportsErrorInfo(const IID &iid) = 0;
};

// Storages, quick activation, pointer policy, class information, pages ---
// Access, sharing and creation modes of storages and streams.
enum : std::uint32_t {
    STGM_READ = 0x0,
    STGM_WRITE = 0x1,
    STGM_READWRITE = 0x2,
    STGM_SHARE_DENY_NONE = 0x40,
    STGM_SHARE_DENY_READ = 0x30,
    STGM_SHARE_DENY_WRITE = 0x20,
    STGM_SHARE_EXCLUSIVE = 0x10,
    STGM_CREATE = 0x1000,
};
constexpr HRESULT STG_E_ACCESSDENIED = hr(0x80030005);
constexpr HRESULT STG_E_WRITEFAULT = hr(0x8003001D);
constexpr HRESULT STG_E_FILEALREADYEXISTS = hr(0x80030050);
constexpr HRESULT STG_E_MEDIUMFULL = hr(0x80030070);
constexpr HRESULT STG_E_INVALIDHEADER = hr(0x800300FB);
constexpr HRESULT STG_E_INVALIDNAME = hr(0x800300FC);
constexpr HRESULT STG_E_INVALIDFLAG = hr(0x800300FF);
constexpr HRESULT STG_E_DOCFILECORRUPT = hr(0x80030109);
constexpr HRESULT OLE_E_NOCONNECTION = hr(0x80040004);

// Named streams in one container. A stream is opened with
// STGM_SHARE_EXCLUSIVE and by one opener at a time; names are 1 to 31
// UTF-16 units without "/", "\\", ":" or "!".
struct IStorage : IUnknown {
    // Without STGM_CREATE an existing stream gives STG_E_FILEALREADYEXISTS;
    // with it, the stream starts empty.
    virtual HRESULT CreateStream(const std::u16string &name, std::uint32_t mode, IStream **out) = 0;
    // A missing stream gives STG_E_FILENOTFOUND.
    virtual HRESULT OpenStream(const std::u16string &name, std::uint32_t mode, IStream **out) = 0;
    virtual HRESULT EnumElements(std::vector<std::u16string> &names) = 0;
    // Writes the storage to its medium (a storage file); memory has none.
    virtual HRESULT Commit() = 0;
};

struct IPersistStorage : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage *storage) = 0;
    virtual HRESULT Load(IStorage *storage) = 0;
    virtual HRESULT Save(IStorage *storage, bool sameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage *newStorage) = 0;
    virtual HRESULT HandsOffStorage() = 0;
};

enum : std::uint32_t {
    QACONTAINER_SHOWHATCHING = 0x1,
    QACONTAINER_SHOWGRABHANDLES = 0x2,
    QACONTAINER_USERMODE = 0x4,
    QACONTAINER_DISPLAYASDEFAULT = 0x8,
    QACONTAINER_UIDEAD = 0x10,
    QACONTAINER_AUTOCLIP = 0x20,
    QACONTAINER_MESSAGEREFLECT = 0x40,
    QACONTAINER_SUPPORTSMNEMONICS = 0x80,
};
// The records of quick activation. size tells how much of the record the
// other side knows, in the record's published sizes: a container record
// of 56 bytes ends with the locale, 64 bytes is the whole of it; a control
// record is 24 bytes.
constexpr std::uint32_t QAContainerMinSize = 56;
constexpr std::uint32_t QAContainerFullSize = 64;
constexpr std::uint32_t QAControlSize = 24;
struct QAContainer {
    std::uint32_t size = QAContainerFullSize;
    IOleClientSite *clientSite = nullptr;
    IAdviseSink *adviseSink = nullptr;
    IPropertyNotifySink *propertyNotifySink = nullptr;
    IUnknown *eventSink = nullptr;
    std::uint32_t ambientFlags = 0;
    std::uint32_t foreColour = 0;
    std::uint32_t backColour = 0;
    IUnknown *font = nullptr;
    IUnknown *undoManager = nullptr;
    std::uint32_t appearance = 0;
    LCID lcid = 0;
    // In the full record only.
    std::uintptr_t palette = 0;
    IUnknown *bindHost = nullptr;
};
struct QAControl {
    std::uint32_t size = QAControlSize;
    std::uint32_t miscStatus = 0;
    std::uint32_t viewStatus = 0;
    std::uint32_t eventCookie = 0;
    std::uint32_t propertyNotifyCookie = 0;
    std::uint32_t pointerActivationPolicy = 0;
};
struct IQuickActivate : IUnknown {
    virtual HRESULT QuickActivate(const QAContainer *container, QAControl *control) = 0;
};

struct IPointerInactive : IUnknown {
    // POINTERINACTIVE_* bits.
    virtual HRESULT GetActivationPolicy(std::uint32_t *policy) = 0;
    virtual HRESULT OnInactiveMouseMove(const Rect &bounds, std::int32_t x, std::int32_t y,
                                        std::uint32_t keyState) = 0;
    virtual HRESULT OnInactiveSetCursor(const Rect &bounds, std::int32_t x, std::int32_t y, std::uint32_t message,
                                        bool setAlways) = 0;
};

// A creatable class as its type information describes it: the interfaces
// it implements, flagged default and source.
enum : std::uint32_t { IMPLTYPEFLAG_FDEFAULT = 1, IMPLTYPEFLAG_FSOURCE = 2 };
struct ImplementedInterface {
    const InterfaceDesc *desc;
    std::uint32_t flags;
};
struct ClassDesc {
    CLSID clsid;
    const char *name;
    const char *help;
    std::vector<ImplementedInterface> interfaces;
};
struct IProvideClassInfo : IUnknown {
    virtual HRESULT GetClassInfo(ITypeInfo **out) = 0;
};

struct ISpecifyPropertyPages : IUnknown {
    virtual HRESULT GetPages(std::vector<CLSID> &pages) = 0;
};

// In-place activation -------------------------------------------------------
// The object's and the container's interfaces for a control that is active
// in a window of the container (or, windowless, in the container's own).

#define MRVCOM_IID(name, d1, d2, d3, ...) inline constexpr IID IID_##name{d1, d2, d3, {__VA_ARGS__}};
MRVCOM_IID(IOleWindow, 0x8C2B6D40, 0x51E4, 0x4A8F, 0x9C, 0x0B, 0x3E, 0x61, 0x7A, 0x12, 0xD4, 0x95)
MRVCOM_IID(IOleInPlaceObject, 0x1F0A93E2, 0x6B5C, 0x4D17, 0xA8, 0x34, 0x70, 0x2D, 0xC6, 0x4E, 0x19, 0xB8)
MRVCOM_IID(IOleInPlaceObjectWindowless, 0x2A47C1D8, 0x93F0, 0x4E65, 0xB1, 0x7E, 0x0C, 0x58, 0xA2, 0x3B, 0x96, 0x4F)
MRVCOM_IID(IOleInPlaceActiveObject, 0x6E9D2B05, 0xC871, 0x4A3C, 0x85, 0x1F, 0xB4, 0x07, 0x6A, 0xE2, 0x3D, 0x91)
MRVCOM_IID(IOleInPlaceSite, 0x93B6F4A1, 0x2E08, 0x47D9, 0xA6, 0x5C, 0x1D, 0x8E, 0x30, 0xF7, 0x42, 0x6B)
MRVCOM_IID(IOleInPlaceSiteEx, 0xB07E3C92, 0x45AD, 0x4F21, 0x9E, 0x63, 0x58, 0x1A, 0xCD, 0x04, 0x7B, 0xE6)
MRVCOM_IID(IOleInPlaceSiteWindowless, 0xD45A0E67, 0x7C13, 0x4B8E, 0xB2, 0x09, 0x6F, 0x31, 0x9A, 0x85, 0xC4, 0x2D)
MRVCOM_IID(IOleInPlaceUIWindow, 0x0E83B7F5, 0xA96C, 0x42D0, 0x87, 0x4A, 0xE1, 0x25, 0x5B, 0x6C, 0x08, 0xF3)
MRVCOM_IID(IOleInPlaceFrame, 0x5C21D98A, 0x3F47, 0x4E1B, 0x90, 0xD6, 0x27, 0xA4, 0x8B, 0x13, 0x6E, 0x5F)
MRVCOM_IID(IOleControlSite, 0x7F3A5B26, 0xD0E9, 0x4C84, 0xA3, 0x71, 0x46, 0xBC, 0x0D, 0x92, 0x5E, 0x18)
MRVCOM_IID(ISimpleFrameSite, 0xA8C46E13, 0x1B72, 0x4F5A, 0x8D, 0xE0, 0x93, 0x37, 0x2F, 0xC5, 0x61, 0x0A)
#undef MRVCOM_IID

// The standard verbs.
enum : std::int32_t {
    OLEIVERB_PRIMARY = 0,
    OLEIVERB_SHOW = -1,
    OLEIVERB_OPEN = -2,
    OLEIVERB_HIDE = -3,
    OLEIVERB_UIACTIVATE = -4,
    OLEIVERB_INPLACEACTIVATE = -5,
    OLEIVERB_DISCARDUNDOSTATE = -6,
    OLEIVERB_PROPERTIES = -7,
};
constexpr DISPID DISPID_AMBIENT_LOCALEID = -705;

struct IOleWindow : IUnknown {
    virtual HRESULT GetWindow(msgwin::HWND *hwnd) = 0;
    virtual HRESULT ContextSensitiveHelp(bool enter) = 0;
};
struct IOleInPlaceObject : IOleWindow {
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    // The position and the clip rectangle, in the container window.
    virtual HRESULT SetObjectRects(const Rect &pos, const Rect &clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};
struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
    virtual HRESULT OnWindowMessage(msgwin::UINT message, msgwin::WPARAM wParam, msgwin::LPARAM lParam,
                                    msgwin::LRESULT *result) = 0;
    virtual HRESULT GetDropTarget(IUnknown **target) = 0;
};
struct IOleInPlaceUIWindow;
struct IOleInPlaceActiveObject : IOleWindow {
    virtual HRESULT TranslateAccelerator(const msgwin::MSG *msg) = 0;
    virtual HRESULT OnFrameWindowActivate(bool activate) = 0;
    virtual HRESULT OnDocWindowActivate(bool activate) = 0;
    virtual HRESULT ResizeBorder(const Rect &border, IOleInPlaceUIWindow *window, bool frame) = 0;
    virtual HRESULT EnableModeless(bool enable) = 0;
};

struct IOleInPlaceUIWindow : IOleWindow {
    // Null: no object is active any more.
    virtual HRESULT SetActiveObject(IOleInPlaceActiveObject *object, const std::u16string &name) = 0;
};
struct IOleInPlaceFrame : IOleInPlaceUIWindow {
    virtual HRESULT EnableModeless(bool enable) = 0;
};
struct IOleInPlaceSite : IOleWindow {
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    // The frame, the document window (may be null), the position and the
    // clip rectangle.
    virtual HRESULT GetWindowContext(IOleInPlaceFrame **frame, IOleInPlaceUIWindow **doc, Rect *pos,
                                     Rect *clip) = 0;
    virtual HRESULT OnUIDeactivate(bool undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT OnPosRectChange(const Rect &pos) = 0;
};
enum : std::uint32_t { ACTIVATE_WINDOWLESS = 1 };
struct IOleInPlaceSiteEx : IOleInPlaceSite {
    virtual HRESULT OnInPlaceActivateEx(bool *noRedraw, std::uint32_t flags) = 0;
    virtual HRESULT OnInPlaceDeactivateEx(bool noRedraw) = 0;
};
struct IOleInPlaceSiteWindowless : IOleInPlaceSiteEx {
    virtual HRESULT CanWindowlessActivate() = 0;
};

// Key state bits handed to the control site with a key message.
enum : std::uint32_t { KEYMOD_SHIFT = 1, KEYMOD_CONTROL = 2, KEYMOD_ALT = 4 };
struct IOleControlSite : IUnknown {
    virtual HRESULT OnControlInfoChanged() = 0;
    virtual HRESULT TranslateAccelerator(const msgwin::MSG *msg, std::uint32_t keyState) = 0;
    virtual HRESULT OnFocus(bool gotFocus) = 0;
    virtual HRESULT ShowPropertyFrame() = 0;
};
struct ISimpleFrameSite : IUnknown {
    virtual HRESULT PreMessageFilter(const msgwin::MSG *msg, msgwin::LRESULT *result) = 0;
    virtual HRESULT PostMessageFilter(const msgwin::MSG *msg, msgwin::LRESULT *result) = 0;
};

// The property frame: pages of one or more objects in a dialog of their
// own. A hook stands in for the dialog, so that hosts and tests decide what
// happens (and tests record the request).
struct PropertyFrameRequest {
    msgwin::HWND owner = nullptr;
    std::u16string caption;
    std::vector<IUnknown *> objects;
    std::vector<CLSID> pages;
    LCID locale = 0;
};
using PropertyFrameHook = std::function<HRESULT(const PropertyFrameRequest &request)>;
// Sets the hook; an empty one restores the default: the framework's own
// dialog, which lists the objects' properties.
MRVCOM_API void SetPropertyFrameHook(PropertyFrameHook hook);
MRVCOM_API HRESULT CreatePropertyFrame(const PropertyFrameRequest &request);

// A stream over memory, optionally starting with bytes (positioned at 0).
MRVCOM_API HRESULT CreateMemoryStream(std::string_view bytes, IStream **out);
// The whole content of a stream, whatever its position.
MRVCOM_API std::string streamBytes(IStream *stream);
// Storages in memory and in a storage file, and a stream over a file.
// Paths are UTF-8.
MRVCOM_API HRESULT CreateMemoryStorage(IStorage **out);
MRVCOM_API HRESULT CreateStorageFile(const std::string &path, std::uint32_t mode, IStorage **out);
MRVCOM_API HRESULT OpenStorageFile(const std::string &path, std::uint32_t mode, IStorage **out);
MRVCOM_API HRESULT CreateFileStream(const std::string &path, std::uint32_t mode, IStream **out);
MRVCOM_API HRESULT CreateOleAdviseHolder(IOleAdviseHolder **out);
// A property bag in memory.
MRVCOM_API HRESULT CreateMemoryPropertyBag(IPropertyBag **out);
// Type information over a description held by the caller for its lifetime.
MRVCOM_API HRESULT CreateTypeInfo(const InterfaceDesc *desc, ITypeInfo **out);
// Type information of a class over its description (held by the caller).
MRVCOM_API HRESULT CreateClassTypeInfo(const ClassDesc *desc, ITypeInfo **out);

} // namespace morvel::com
