// The HTTP control's properties, events and window.
#include "http_control.h"

#include "webpull_ids.h"

#include <new>

namespace morvel::webpull {

using namespace com;

namespace {

// Reads of these fail while the host is in design mode, which keeps them
// out of a design-time property list.
bool designGet(DISPID id)
{
    switch (id) {
    case DISPID_URLScheme: case DISPID_URLServer: case DISPID_URLPort: case DISPID_URLPath:
    case DISPID_PostData: case DISPID_AttachedFile: case DISPID_ContentType: case DISPID_Authorization:
    case DISPID_From: case DISPID_IfModifiedSince: case DISPID_Referer: case DISPID_Pragma:
    case DISPID_OtherHeaders: case DISPID_StatusLine: case DISPID_SocketHandle: case DISPID_WinsockPath:
        return true;
    default:
        return false;
    }
}

std::u16string wide(std::string_view bytes)
{
    return InlineString::toWide(bytes);
}

ObjectEntry *httpEntry()
{
    ObjectEntry *e = ObjectTable();
    while (e->kind != KindEnd && !(e->clsid == CLSID_HTTP))
        ++e;
    return e;
}

} // namespace

IUnknown *HTTP::Create(IUnknown *outer)
{
    auto *control = new (std::nothrow) HTTP(outer, httpEntry());
    if (!control)
        return nullptr;
    IUnknown *inner = control->InnerUnknown();
    if (!control->Ready()) {
        inner->Release();
        return nullptr;
    }
    return inner;
}

HTTP::HTTP(IUnknown *outer, ObjectEntry *entry) : ControlBase(outer, entry)
{
    hwnd_ = CreateMsgWindow(this);
    engine_ = std::make_unique<HTTPEngine>(this);
    if (engine_->InitSocket() != 0)
        engine_.reset();
}

HTTP::~HTTP()
{
    *alive_ = false;
    // Closes the local file and the socket, ends the waits and gives the
    // socket library back.
    engine_.reset();
    if (hwnd_) {
        msgwin::SetWindowLongPtr(hwnd_, 0, 0);
        msgwin::DestroyWindow(hwnd_);
    }
}

msgwin::LRESULT HTTP::OnWindowMessage(msgwin::HWND hwnd, msgwin::UINT message, msgwin::WPARAM wParam,
                                      msgwin::LPARAM lParam)
{
    if (message == WM_SOCKET_NOTIFY) {
        if (engine_)
            engine_->HandleSocketMessage(wParam, lParam);
        return 0;
    }
    if (message == WM_WAIT_INTERRUPT)
        return 0;
    return msgwin::DefWindowProc(hwnd, message, wParam, lParam);
}

HRESULT HTTP::Result(Status status)
{
    const StatusError e = ErrorForStatus(status, engine_->Message());
    return status ? RaiseError(e.result, e.description) : S_OK;
}

InlineString *HTTP::TextField(DISPID id)
{
    HTTPEngine &e = *engine_;
    switch (id) {
    case DISPID_URL: return &e.URL;
    case DISPID_URLScheme: return &e.URLScheme;
    case DISPID_URLServer: return &e.URLServer;
    case DISPID_URLPath: return &e.URLPath;
    case DISPID_ProxyServer: return &e.ProxyServer;
    case DISPID_PostData: return &e.PostData;
    case DISPID_AttachedFile: return &e.AttachedFile;
    case DISPID_ContentType: return &e.ContentType;
    case DISPID_User: return &e.User;
    case DISPID_Password: return &e.Password;
    case DISPID_Authorization: return &e.Authorization;
    case DISPID_Accept: return &e.Accept;
    case DISPID_From: return &e.From;
    case DISPID_UserAgent: return &e.UserAgent;
    case DISPID_IfModifiedSince: return &e.IfModifiedSince;
    case DISPID_Referer: return &e.Referer;
    case DISPID_Pragma: return &e.Pragma;
    case DISPID_OtherHeaders: return &e.OtherHeaders;
    case DISPID_StatusLine: return &e.StatusLine;
    case DISPID_HTTPVersion: return &e.HTTPVersion;
    case DISPID_LocalFile: return &e.LocalFile;
    default: return nullptr;
    }
}

HRESULT HTTP::GetProperty(DISPID id, Variant &value)
{
    if (designGet(id) && !UserMode())
        return RaiseError(ctlError(394), "Property is write-only");
    HTTPEngine &e = *engine_;
    switch (id) {
    case DISPID_WinsockInfo: value = wide(e.WinsockInfo()); return S_OK;
    case DISPID_WinsockStatus: value = wide(e.WinsockStatus()); return S_OK;
    case DISPID_WinsockPath: value = wide(e.WinsockPath()); return S_OK;
    case DISPID_WinsockLoaded: value = e.WinsockLoaded(); return S_OK;
    case DISPID_WinsockMaxSockets: value = e.WinsockMaxSockets(); return S_OK;
    case DISPID_WinsockMaxDatagramSize: value = e.WinsockMaxDatagramSize(); return S_OK;
    case DISPID_LocalHost: {
        const char *host = e.LocalHost();
        value = wide(host ? host : "");
        return S_OK;
    }
    case DISPID_URLPort: value = std::int32_t(e.URLPort); return S_OK;
    case DISPID_ProxyPort: value = std::int32_t(e.ProxyPort); return S_OK;
    case DISPID_Action: value = std::int32_t(0); return S_OK;
    case DISPID_SocketHandle:
        value = e.Socket() == winsock::INVALID_SOCKET ? std::int32_t(-1) : std::int32_t(e.Socket());
        return S_OK;
    default:
        if (InlineString *text = TextField(id)) {
            value = text->toWide();
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT HTTP::PutProperty(DISPID id, const Variant &value)
{
    HTTPEngine &e = *engine_;
    switch (id) {
    case DISPID_WinsockInfo: case DISPID_WinsockStatus: case DISPID_WinsockMaxSockets:
    case DISPID_WinsockMaxDatagramSize: case DISPID_LocalHost: case DISPID_StatusLine: case DISPID_SocketHandle:
        return RaiseError(ctlError(383), "Property is read-only");
    case DISPID_WinsockPath:
        e.SetWinsockPath(InlineString::fromWide(std::get<std::u16string>(value)).str());
        return S_OK;
    case DISPID_WinsockLoaded:
        e.SetWinsockLoaded(std::get<bool>(value));
        return S_OK;
    case DISPID_URL: return Result(e.ParseURL(InlineString::fromWide(std::get<std::u16string>(value)).view()));
    case DISPID_URLPort: e.URLPort = std::uint16_t(std::get<std::int32_t>(value)); return S_OK;
    case DISPID_ProxyPort: e.ProxyPort = std::uint16_t(std::get<std::int32_t>(value)); return S_OK;
    case DISPID_Action: {
        const std::int32_t action = std::get<std::int32_t>(value);
        if (action < 0 || action > 5)
            return RaiseError(ctlError(380), "Bad property value.");
        // The exchange lets events run; one of them may end this object.
        const std::shared_ptr<bool> alive = alive_;
        const Status status = e.DoAction(action);
        if (!*alive)
            return RaiseError(ctlError(ErrInterrupted), "Interrupted.");
        return Result(status);
    }
    case DISPID_User: case DISPID_Password:
        *TextField(id) = InlineString::fromWide(std::get<std::u16string>(value));
        return Result(e.UpdateAuthorization());
    default:
        if (InlineString *text = TextField(id)) {
            *text = InlineString::fromWide(std::get<std::u16string>(value));
            SetDirty(true);
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
}

void HTTP::FireError(std::int16_t code, const std::string &description)
{
    FireEvent(DISPID_Error, {code, wide(description)});
}

void HTTP::FireConnected(std::int16_t code, const std::string &description)
{
    FireEvent(DISPID_Connected, {code, wide(description)});
}

void HTTP::FireDisconnected(std::int16_t code, const std::string &description)
{
    FireEvent(DISPID_Disconnected, {code, wide(description)});
}

void HTTP::FireHeader(const std::u16string &field, const std::u16string &value)
{
    FireEvent(DISPID_Header, {field, value});
}

void HTTP::FireStartTransfer()
{
    FireEvent(DISPID_StartTransfer, {});
}

bool HTTP::FireTransfer(std::uint32_t bytesTransferred, const std::u16string &text)
{
    FireEvent(DISPID_Transfer, {std::int32_t(bytesTransferred), text});
    return true;
}

void HTTP::FireEndTransfer()
{
    FireEvent(DISPID_EndTransfer, {});
}

} // namespace morvel::webpull
