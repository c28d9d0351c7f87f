// The framework base of every control object of the library: identity and
// aggregation, type-information driven dispatch, embedding (client site,
// verbs, extent, misc status), the view's hit testing, persistence to
// streams and property bags, connection points for events and property
// notifications, error support and ambient properties. The control class
// supplies its properties and the hooks at the bottom.
#pragma once

#include "com_interfaces.h"
#include "module.h"
#include "sink_list.h"

#include <memory>
#include <string>
#include <vector>

namespace morvel::webpull {

// The framework's private identifier: hands out the framework object.
inline constexpr com::IID IID_ControlFramework{0x00D97180, 0xFCF7, 0x11CE, {0xA0, 0x9E, 0x00, 0xAA, 0x00, 0x62, 0xBE, 0x57}};

class ControlBase;

// One connection point: its interface and its sinks with their cookies.
// Cookies are counters, never pointers; the list is a plain vector.
class ConnectionPoint final : public com::IConnectionPoint {
public:
    ConnectionPoint(ControlBase *owner, const com::IID &iid, bool events) : owner_(owner), iid_(iid), events_(events) {}
    com::HRESULT QueryInterface(const com::IID &iid, void **out) override;
    com::ULONG AddRef() override;
    com::ULONG Release() override;
    com::HRESULT GetConnectionInterface(com::IID *iid) override;
    com::HRESULT GetConnectionPointContainer(com::IConnectionPointContainer **out) override;
    com::HRESULT Advise(com::IUnknown *sink, std::uint32_t *cookie) override;
    com::HRESULT Unadvise(std::uint32_t cookie) override;
    com::HRESULT EnumConnections(std::vector<std::pair<com::IUnknown *, std::uint32_t>> &out) override;

    // The sinks now connected, each held for the caller.
    std::vector<com::ComPtr<com::IUnknown>> sinks() const { return sinks_.held(); }
    void clear() { sinks_.clear(); }

private:
    ControlBase *owner_;
    com::IID iid_;
    bool events_;
    com::SinkList<com::IUnknown> sinks_;
};

class ControlBase : public com::IDualProperties,
                    public com::IOleObject,
                    public com::IOleControl,
                    public com::IOleInPlaceObjectWindowless,
                    public com::IOleInPlaceActiveObject,
                    public com::IViewObjectEx,
                    public com::IPersistStreamInit,
                    public com::IPersistPropertyBag,
                    public com::IConnectionPointContainer,
                    public com::ISupportErrorInfo,
                    // Storage, quick activation, pointer policy, class
                    // information and pages.
                    public com::IPersistStorage,
                    public com::IQuickActivate,
                    public com::IPointerInactive,
                    public com::IProvideClassInfo,
                    public com::ISpecifyPropertyPages {
public:
    ControlBase(com::IUnknown *outer, ObjectEntry *entry);
    virtual ~ControlBase();
    ControlBase(const ControlBase &) = delete;
    ControlBase &operator=(const ControlBase &) = delete;

    // The non-delegating IUnknown an aggregating object holds.
    com::IUnknown *InnerUnknown() { return &inner_; }

    // IUnknown, delegating to the outer object.
    com::HRESULT QueryInterface(const com::IID &iid, void **out) override { return outer_->QueryInterface(iid, out); }
    com::ULONG AddRef() override { return outer_->AddRef(); }
    com::ULONG Release() override { return outer_->Release(); }

    // IDispatch.
    com::HRESULT GetTypeInfoCount(unsigned *count) override;
    com::HRESULT GetTypeInfo(unsigned index, com::LCID lcid, com::ITypeInfo **out) override;
    com::HRESULT GetIDsOfNames(const com::IID &iid, const std::u16string *names, unsigned count, com::LCID lcid,
                               com::DISPID *ids) override;
    com::HRESULT Invoke(com::DISPID id, const com::IID &iid, com::LCID lcid, std::uint16_t flags,
                        com::DispParams &params, com::Variant *result, com::ExcepInfo *excep,
                        unsigned *argErr) override;

    // IOleObject.
    com::HRESULT SetClientSite(com::IOleClientSite *site) override;
    com::HRESULT GetClientSite(com::IOleClientSite **site) override;
    com::HRESULT EnumVerbs(std::vector<std::int32_t> &verbs) override;
    com::HRESULT GetUserType(std::u16string *name) override;
    com::HRESULT SetExtent(std::uint32_t aspect, const com::Size &himetric) override;
    com::HRESULT GetExtent(std::uint32_t aspect, com::Size *himetric) override;
    com::HRESULT GetMiscStatus(std::uint32_t aspect, std::uint32_t *status) override;
    com::HRESULT Close() override;
    com::HRESULT DoVerb(std::int32_t verb, const msgwin::MSG *msg, com::IOleClientSite *activeSite,
                        std::int32_t index, msgwin::HWND parent, const com::Rect *pos) override;

    // IOleControl.
    com::HRESULT GetControlInfo(com::ControlInfo *info) override;
    com::HRESULT OnMnemonic(const msgwin::MSG *msg) override;
    com::HRESULT OnAmbientPropertyChange(com::DISPID id) override;
    com::HRESULT FreezeEvents(bool) override { return com::S_OK; }

    // IViewObjectEx.
    com::HRESULT GetRect(std::uint32_t aspect, com::Rect *rect) override;
    com::HRESULT QueryHitPoint(std::uint32_t aspect, const com::Rect &bounds, std::int32_t x, std::int32_t y,
                               std::uint32_t *hit) override;
    com::HRESULT QueryHitRect(std::uint32_t aspect, const com::Rect &bounds, const com::Rect &test,
                              std::uint32_t *hit) override;

    // IPersist, IPersistStreamInit, IPersistPropertyBag.
    com::HRESULT GetClassID(com::CLSID *clsid) override;
    com::HRESULT IsDirty() override { return dirty_ ? com::S_OK : com::S_FALSE; }
    com::HRESULT Load(com::IStream *stream) override;
    com::HRESULT Save(com::IStream *stream, bool clearDirty) override;
    com::HRESULT GetSizeMax(std::uint64_t *) override { return com::E_NOTIMPL; }
    com::HRESULT InitNew() override;
    com::HRESULT Load(com::IPropertyBag *bag, com::IErrorLog *log) override;
    com::HRESULT Save(com::IPropertyBag *bag, bool clearDirty, bool saveAll) override;

    // IConnectionPointContainer.
    com::HRESULT EnumConnectionPoints(std::vector<com::IConnectionPoint *> &out) override;
    com::HRESULT FindConnectionPoint(const com::IID &iid, com::IConnectionPoint **out) override;

    // ISupportErrorInfo.
    com::HRESULT InterfaceSupportsErrorInfo(const com::IID &iid) override;

    // In-place activation (control_inplace.cpp) ---------------------------

    // IOleWindow.
    com::HRESULT GetWindow(msgwin::HWND *hwnd) override;
    com::HRESULT ContextSensitiveHelp(bool) override { return com::E_NOTIMPL; }

    // IOleInPlaceObject, IOleInPlaceObjectWindowless.
    com::HRESULT InPlaceDeactivate() override;
    com::HRESULT UIDeactivate() override;
    com::HRESULT SetObjectRects(const com::Rect &pos, const com::Rect &clip) override;
    com::HRESULT ReactivateAndUndo() override { return com::E_NOTIMPL; }
    com::HRESULT OnWindowMessage(msgwin::UINT message, msgwin::WPARAM wParam, msgwin::LPARAM lParam,
                                 msgwin::LRESULT *result) override;
    com::HRESULT GetDropTarget(com::IUnknown **) override { return com::E_NOTIMPL; }

    // IOleInPlaceActiveObject.
    com::HRESULT TranslateAccelerator(const msgwin::MSG *msg) override;
    com::HRESULT OnFrameWindowActivate(bool activate) override;
    com::HRESULT OnDocWindowActivate(bool activate) override;
    com::HRESULT ResizeBorder(const com::Rect &, com::IOleInPlaceUIWindow *, bool) override { return com::S_OK; }
    com::HRESULT EnableModeless(bool) override { return com::S_OK; }

    // The window procedure of the control's window (control_windows.cpp).
    msgwin::LRESULT ControlWindowMessage(msgwin::HWND hwnd, msgwin::UINT message, msgwin::WPARAM wParam,
                                         msgwin::LPARAM lParam);
    // Views, storage, quick activation, class information and pages ------
    // IViewObject, IViewObject2 and the rest of IViewObjectEx. Drawing
    // covers the content, opaque and transparent aspects.
    com::HRESULT Draw(std::uint32_t aspect, std::int32_t lindex, void *aspectInfo, const com::DeviceTarget *target,
                      com::DeviceContext *targetInfo, com::DeviceContext *draw, const com::Rect *bounds,
                      const com::Rect *windowBounds, com::ContinueDrawing keepGoing,
                      std::uintptr_t keepGoingArgument) override;
    com::HRESULT GetColorSet(std::uint32_t aspect, std::int32_t lindex, void *aspectInfo,
                             const com::DeviceTarget *target, com::DeviceContext *targetInfo,
                             com::ColourSet *colours) override;
    com::HRESULT Freeze(std::uint32_t, std::int32_t, void *, std::uint32_t *) override { return com::E_NOTIMPL; }
    com::HRESULT Unfreeze(std::uint32_t) override { return com::E_NOTIMPL; }
    com::HRESULT SetAdvise(std::uint32_t aspects, std::uint32_t flags, com::IAdviseSink *sink) override;
    com::HRESULT GetAdvise(std::uint32_t *aspects, std::uint32_t *flags, com::IAdviseSink **sink) override;
    com::HRESULT GetExtent(std::uint32_t aspect, std::int32_t lindex, const com::DeviceTarget *target,
                           com::Size *himetric) override;
    com::HRESULT GetViewStatus(std::uint32_t *status) override;
    com::HRESULT GetNaturalExtent(std::uint32_t, com::Size *) override { return com::E_NOTIMPL; }

    // IOleObject's advise sinks.
    com::HRESULT Advise(com::IAdviseSink *sink, std::uint32_t *cookie) override;
    com::HRESULT Unadvise(std::uint32_t cookie) override;
    com::HRESULT EnumAdvise(std::vector<std::pair<com::IAdviseSink *, std::uint32_t>> &out) override;

    // IPersistStorage: the stream persistence in the storage's stream
    // "CONTROLSAVESTREAM".
    com::HRESULT InitNew(com::IStorage *storage) override;
    com::HRESULT Load(com::IStorage *storage) override;
    com::HRESULT Save(com::IStorage *storage, bool sameAsLoad) override;
    com::HRESULT SaveCompleted(com::IStorage *newStorage) override;
    com::HRESULT HandsOffStorage() override { return com::S_OK; }

    // IQuickActivate.
    com::HRESULT QuickActivate(const com::QAContainer *container, com::QAControl *control) override;

    // IPointerInactive.
    com::HRESULT GetActivationPolicy(std::uint32_t *policy) override;
    com::HRESULT OnInactiveMouseMove(const com::Rect &, std::int32_t, std::int32_t, std::uint32_t) override
    {
        return com::S_OK;
    }
    com::HRESULT OnInactiveSetCursor(const com::Rect &, std::int32_t, std::int32_t, std::uint32_t, bool) override
    {
        return com::S_OK;
    }

    // IProvideClassInfo, ISpecifyPropertyPages.
    com::HRESULT GetClassInfo(com::ITypeInfo **out) override;
    com::HRESULT GetPages(std::vector<com::CLSID> &pages) override;

    const ObjectEntry &Entry() const { return *entry_; }

protected:
    // Raises an event on every event sink in turn; results are ignored.
    void FireEvent(com::DISPID id, std::vector<com::Variant> args);
    // Announces a property change to the notification sinks.
    void PropertyChanged(com::DISPID id);
    // The ambient user mode, asked of the site once and kept (true when the
    // site cannot say).
    bool UserMode();
    // Reads an ambient property; false when it is not available.
    bool Ambient(com::DISPID id, com::Variant &value);
    void SetDirty(bool dirty) { dirty_ = dirty; }

    // The control's hooks.
    virtual bool InitializeNewState() = 0;
    virtual com::HRESULT LoadBinaryState(com::IStream *stream) = 0;
    virtual com::HRESULT SaveBinaryState(com::IStream *stream) = 0;
    virtual com::HRESULT LoadTextState(com::IPropertyBag *bag, com::IErrorLog *log) = 0;
    virtual com::HRESULT SaveTextState(com::IPropertyBag *bag, bool saveAll) = 0;
    // A size in pixels; false refuses it.
    virtual bool OnSetExtent(const com::Size &) { return true; }
    virtual void AmbientPropertyChanged(com::DISPID) {}
    // The dispatch interface the class's shared type information describes.
    virtual const com::InterfaceDesc &Description() const { return DispatchDescription(*entry_); }

    // Hooks of in-place activation and the control's window.
    // The window's extended style, style (the framework adds child and
    // clip-siblings) and title.
    virtual void WindowStyle(std::uint32_t &, std::uint32_t &, std::string &) {}
    // After the window was made; false destroys it and fails activation.
    virtual bool AfterCreateWindow() { return true; }
    // Messages to the control's window (reflected ones as message + 0x2000),
    // and windowless messages that the framework does not take.
    virtual msgwin::LRESULT WindowProc(msgwin::UINT message, msgwin::WPARAM wParam, msgwin::LPARAM lParam);
    // A key message before the control site sees it; true when taken.
    virtual bool TranslateKey(const msgwin::MSG &) { return false; }
    // A positive verb the framework does not know.
    virtual com::HRESULT DoCustomVerb(std::int32_t) { return com::OLEOBJ_S_INVALIDVERB; }

    // The control's window (null when windowless or not yet made), and the
    // reflector between it and the container's window, if any.
    msgwin::HWND ControlWindow() const { return hwnd_; }
    msgwin::HWND ReflectorWindow() const { return reflector_; }
    bool InPlaceActive() const { return inPlaceActive_; }
    bool UIActive() const { return uiActive_; }

    // Views and saves ----------------------------------------------------
    // Paints the control into bounds (the device's pixels). The device
    // context's state is restored afterwards.
    virtual void OnDraw(com::DeviceContext &, const com::Rect &) {}
    // The colours the control draws with; false when it keeps no set.
    virtual bool OnGetColorSet(com::ColourSet &) { return false; }
    // Tells the view's advise sink that the look changed.
    void ViewChanged();
    // Tells the advise sinks of a save.
    void SendOnSave();

private:
    // Answers for the object; the one place that knows its interfaces.
    com::HRESULT InternalQueryInterface(const com::IID &iid, void **out);

    class Inner final : public com::IUnknown {
    public:
        explicit Inner(ControlBase *owner) : owner_(owner) {}
        com::HRESULT QueryInterface(const com::IID &iid, void **out) override { return owner_->InternalQueryInterface(iid, out); }
        com::ULONG AddRef() override { return ++refs_; }
        com::ULONG Release() override;

    private:
        ControlBase *owner_;
        std::atomic<com::ULONG> refs_{1};
    };

    com::HRESULT TypeInfo(com::ITypeInfo **out);

    // In-place activation: with the UI or without.
    com::HRESULT InPlaceActivate(bool ui);
    com::HRESULT ActivateInPlace();
    com::HRESULT AbandonActivation();
    com::HRESULT ShowProperties();
    void SetVisible(bool visible);
    // The window under the container (the reflector or the control window)
    // and where it stands.
    msgwin::HWND OuterWindow() const { return reflector_ ? reflector_ : hwnd_; }
    void PlaceWindows(const com::Rect &pos);
    // Makes the windows under parent, or moves existing ones there.
    bool CreateInPlaceWindow(msgwin::HWND parent, const com::Rect &pos);
    void DestroyWindows();
    bool MessageReflect();

    Inner inner_;
    com::IUnknown *outer_;
    ObjectEntry *entry_;
    com::ComPtr<com::IOleClientSite> site_;
    ConnectionPoint events_;
    ConnectionPoint notifications_;
    com::Size pixels_{28, 28};
    com::Size himetric_;
    bool dirty_ = false;
    bool userModeFetched_ = false;
    bool userMode_ = true;

    // In-place activation and windows.
    com::ComPtr<com::IOleControlSite> controlSite_;
    com::ComPtr<com::ISimpleFrameSite> simpleFrameSite_;
    com::ComPtr<com::IOleInPlaceSite> inPlaceSite_;
    com::ComPtr<com::IOleInPlaceSiteEx> inPlaceSiteEx_; // when the site offers it
    com::ComPtr<com::IOleInPlaceFrame> frame_;
    com::ComPtr<com::IOleInPlaceUIWindow> document_;
    msgwin::HWND containerWindow_ = nullptr;
    msgwin::HWND hwnd_ = nullptr;
    msgwin::HWND reflector_ = nullptr;
    com::Rect position_;
    com::Rect clip_;
    bool inPlaceActive_ = false;
    bool uiActive_ = false;
    bool windowless_ = false;
    bool visible_ = false;
    bool creatingWindow_ = false;
    // Views, saves and quick activation.
    com::ComPtr<com::IOleAdviseHolder> adviseHolder_; // made on the first Advise
    com::ComPtr<com::IAdviseSink> viewSink_;
    std::uint32_t viewAspects_ = 0;
    std::uint32_t viewFlags_ = 0;
    bool storageSaved_ = false; // the last storage save succeeded
    bool messageReflectFetched_ = false;
    bool messageReflect_ = false;
    com::LCID locale_ = 0;

    friend class ConnectionPoint;
};

// The framework's windows shared by every control of the module: the
// parking window (made on first use, counted in the module's object count)
// and the window classes. DestroyFrameworkWindows runs when the module is
// unloaded.
msgwin::HWND ParkingWindow();
void DestroyFrameworkWindows();
extern const char *const ParkingClassName;  // "CtlFrameWork_Parking"
extern const char *const ReflectClassName;  // "CtlFrameWork_ReflectWindow"
// Whether the reflector hands a message on to the control's window (as
// message + 0x2000).
bool IsReflectedMessage(msgwin::UINT message);

// HIMETRIC to pixels and back at the screen resolution.
std::int32_t HimetricToPixels(std::int32_t himetric);
std::int32_t PixelsToHimetric(std::int32_t pixels);

} // namespace morvel::webpull
