// A test container for in-place activation: one object plays the client
// site (with the ambient user mode, message-reflect flag and locale the
// test sets), the in-place site (windowless when the test offers it) and
// the control site; a frame and a document window record what the control
// tells them. The container's window is a window of the window layer, or
// none. Everything the control calls is logged as text, in order.
#pragma once

#include "com_interfaces.h"
#include "msgwin.h"
#include "simple_object.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace morvel::test {

using namespace morvel::com;

struct InPlaceOptions {
    bool containerWindow = true;
    bool containerVisible = true;
    bool offerWindowless = false;
    std::optional<bool> messageReflect; // absent: the ambient is not available
    bool userMode = true;
    Rect pos{10, 20, 110, 70};
    std::optional<Rect> clip; // absent: the position
    HRESULT canInPlaceActivate = S_OK;
    HRESULT propertyFrame = E_NOTIMPL;
    HRESULT translateAccelerator = S_FALSE;
};

inline std::string rectText(const Rect &r)
{
    return std::to_string(r.left) + ' ' + std::to_string(r.top) + ' ' + std::to_string(r.right) + ' ' +
           std::to_string(r.bottom);
}

// The frame and the document window.
class InPlaceFrame final : public SimpleObject<IOleInPlaceFrame> {
public:
    InPlaceFrame(std::vector<std::string> &log, const char *name)
        : SimpleObject(IID_IOleInPlaceFrame), log_(log), name_(name)
    {
    }
    HRESULT GetWindow(msgwin::HWND *) override { return E_NOTIMPL; }
    HRESULT ContextSensitiveHelp(bool) override { return E_NOTIMPL; }
    HRESULT SetActiveObject(IOleInPlaceActiveObject *object, const std::u16string &name) override
    {
        active = ComPtr<IOleInPlaceActiveObject>(object);
        log_.push_back(std::string(name_) + " SetActiveObject " + (object ? toUtf8(name) : "-"));
        return S_OK;
    }
    HRESULT EnableModeless(bool enable) override
    {
        log_.push_back(std::string(name_) + " EnableModeless " + (enable ? "1" : "0"));
        return S_OK;
    }

    ComPtr<IOleInPlaceActiveObject> active;

private:
    std::vector<std::string> &log_;
    const char *name_;
};

class InPlaceContainer final : public IOleClientSite,
                               public IDispatch,
                               public IOleInPlaceSiteWindowless,
                               public IOleControlSite {
public:
    static ComPtr<InPlaceContainer> create(const InPlaceOptions &options = {})
    {
        ComPtr<InPlaceContainer> c;
        *c.put() = new InPlaceContainer(options);
        return c;
    }
    virtual ~InPlaceContainer()
    {
        if (window)
            msgwin::DestroyWindow(window);
        frame->Release();
        document->Release();
    }

    // Gives the control this site.
    void embed(IUnknown *control)
    {
        ComPtr<IOleObject> ole;
        if (Succeeded(control->QueryInterface(IID_IOleObject, ole.putVoid())))
            ole->SetClientSite(static_cast<IOleClientSite *>(this));
    }

    InPlaceOptions options;
    msgwin::HWND window = nullptr;
    std::vector<std::string> log;
    InPlaceFrame *frame = new InPlaceFrame(log, "frame");
    InPlaceFrame *document = new InPlaceFrame(log, "document");

    HRESULT QueryInterface(const IID &iid, void **out) override
    {
        void *p = nullptr;
        if (iid == IID_IUnknown || iid == IID_IOleClientSite)
            p = static_cast<IOleClientSite *>(this);
        else if (iid == IID_IDispatch)
            p = static_cast<IDispatch *>(this);
        else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite || iid == IID_IOleInPlaceSiteEx ||
                 (iid == IID_IOleInPlaceSiteWindowless && options.offerWindowless))
            p = static_cast<IOleInPlaceSiteWindowless *>(this);
        else if (iid == IID_IOleControlSite)
            p = static_cast<IOleControlSite *>(this);
        *out = p;
        if (!p)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (!left)
            delete this;
        return left;
    }

    // IOleClientSite.
    HRESULT SaveObject() override { return S_OK; }
    HRESULT ShowObject() override { return S_OK; }

    // The ambient properties.
    HRESULT GetTypeInfoCount(unsigned *count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(unsigned, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID &, const std::u16string *, unsigned, LCID, DISPID *) override
    {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT Invoke(DISPID id, const IID &, LCID, std::uint16_t, DispParams &, Variant *result, ExcepInfo *,
                   unsigned *) override
    {
        if (id == DISPID_AMBIENT_USERMODE)
            *result = options.userMode;
        else if (id == DISPID_AMBIENT_MESSAGEREFLECT && options.messageReflect)
            *result = *options.messageReflect;
        else if (id == DISPID_AMBIENT_LOCALEID)
            *result = std::int32_t(0x0407);
        else
            return DISP_E_MEMBERNOTFOUND;
        return S_OK;
    }

    // The in-place site.
    HRESULT GetWindow(msgwin::HWND *hwnd) override
    {
        *hwnd = window;
        return window ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(bool) override { return E_NOTIMPL; }
    HRESULT CanInPlaceActivate() override
    {
        note("CanInPlaceActivate");
        return options.canInPlaceActivate;
    }
    HRESULT OnInPlaceActivate() override { return note("OnInPlaceActivate"); }
    HRESULT OnUIActivate() override { return note("OnUIActivate"); }
    HRESULT GetWindowContext(IOleInPlaceFrame **f, IOleInPlaceUIWindow **d, Rect *pos, Rect *clip) override
    {
        frame->AddRef();
        *f = frame;
        document->AddRef();
        *d = document;
        *pos = options.pos;
        *clip = options.clip.value_or(options.pos);
        return S_OK;
    }
    HRESULT OnUIDeactivate(bool) override { return note("OnUIDeactivate"); }
    HRESULT OnInPlaceDeactivate() override { return note("OnInPlaceDeactivate"); }
    HRESULT OnPosRectChange(const Rect &pos) override { return note("OnPosRectChange " + rectText(pos)); }
    HRESULT OnInPlaceActivateEx(bool *, std::uint32_t flags) override
    {
        return note("OnInPlaceActivateEx " + std::to_string(flags));
    }
    HRESULT OnInPlaceDeactivateEx(bool) override { return note("OnInPlaceDeactivateEx"); }
    HRESULT CanWindowlessActivate() override { return S_OK; }

    // The control site.
    HRESULT OnControlInfoChanged() override { return S_OK; }
    HRESULT TranslateAccelerator(const msgwin::MSG *msg, std::uint32_t keyState) override
    {
        note("TranslateAccelerator " + std::to_string(msg->wParam) + ' ' + std::to_string(keyState));
        return options.translateAccelerator;
    }
    HRESULT OnFocus(bool got) override { return note(std::string("OnFocus ") + (got ? "1" : "0")); }
    HRESULT ShowPropertyFrame() override
    {
        note("ShowPropertyFrame");
        return options.propertyFrame;
    }

private:
    explicit InPlaceContainer(const InPlaceOptions &o) : options(o)
    {
        static const bool registered =
            msgwin::RegisterClass("TestContainerWindow", &msgwin::DefWindowProc, 0) ||
            msgwin::IsClassRegistered("TestContainerWindow");
        if (registered && options.containerWindow)
            window = msgwin::CreateWindowEx(0, "TestContainerWindow", "", options.containerVisible ? std::uint32_t(msgwin::WS_VISIBLE) : 0u,
                                            0, 0, 400, 300, nullptr, nullptr);
    }
    HRESULT note(std::string what)
    {
        log.push_back(std::move(what));
        return S_OK;
    }

    std::atomic<ULONG> refs_{1};
};

} // namespace morvel::test
