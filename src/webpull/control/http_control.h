// The HTTP control object: the request engine exposed as the properties of
// IHTTP, its events raised through the framework's event point, failures
// raised as automation errors, a few settings persisted, and a hidden
// message window that carries the socket notifications.
#pragma once

#include "control_base.h"
#include "http_engine.h"
#include "msg_window.h"

#include <memory>

namespace morvel::webpull {

class HTTP final : public ControlBase, public HttpEventSink, public MessageWindowClient {
public:
    // The object table's create function.
    static com::IUnknown *Create(com::IUnknown *outer);

    ~HTTP() override;

    com::HRESULT GetProperty(com::DISPID id, com::Variant &value) override;
    com::HRESULT PutProperty(com::DISPID id, const com::Variant &value) override;

    // What the engine and the socket raise.
    msgwin::HWND MessageWindow() const override { return hwnd_; }
    void FireError(std::int16_t code, const std::string &description) override;
    void FireConnected(std::int16_t code, const std::string &description) override;
    void FireDisconnected(std::int16_t code, const std::string &description) override;
    void FireReadyToSend() override {}
    bool FireDataIn(const char *, std::size_t, bool) override { return true; }
    void FireHeader(const std::u16string &field, const std::u16string &value) override;
    void FireStartTransfer() override;
    bool FireTransfer(std::uint32_t bytesTransferred, const std::u16string &text) override;
    void FireEndTransfer() override;

    msgwin::LRESULT OnWindowMessage(msgwin::HWND hwnd, msgwin::UINT message, msgwin::WPARAM wParam,
                                    msgwin::LPARAM lParam) override;

protected:
    bool InitializeNewState() override { return true; }
    com::HRESULT LoadBinaryState(com::IStream *stream) override;
    com::HRESULT SaveBinaryState(com::IStream *stream) override;
    com::HRESULT LoadTextState(com::IPropertyBag *bag, com::IErrorLog *log) override;
    com::HRESULT SaveTextState(com::IPropertyBag *bag, bool saveAll) override;
    void OnDraw(com::DeviceContext &dc, const com::Rect &bounds) override;

private:
    HTTP(com::IUnknown *outer, ObjectEntry *entry);
    bool Ready() const { return hwnd_ && engine_ && engine_->Buffer().Size() > 0; }
    // Turns an engine status into the method's result and the thread's
    // error information.
    com::HRESULT Result(Status status);
    // A text property of the engine by member number, or null.
    InlineString *TextField(com::DISPID id);

    msgwin::HWND hwnd_ = nullptr;
    std::unique_ptr<HTTPEngine> engine_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The error a status becomes: the result and its description.
struct StatusError {
    com::HRESULT result;
    std::string description;
};
StatusError ErrorForStatus(Status status, const char *message);
// Publishes an error of the control as the thread's error information.
com::HRESULT RaiseError(com::HRESULT result, const std::string &description);

} // namespace morvel::webpull
