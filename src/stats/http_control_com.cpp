// The HTTP control reached through its dispatch interface.
#include "http_control_com.h"

#include "com_registry.h"
#include "container.h"
#include "shared_state.h"
#include "webpull_ids.h"

#include <QFileInfo>

namespace morvel {

using namespace com;

namespace {

QString text(const std::u16string &s)
{
    return QString::fromStdU16String(s);
}

// What a failed call becomes in the host's error trap: an automation error
// gives its own number and text; the others the usual numbers.
HttpControlError errorFor(HRESULT h, const ExcepInfo &excep)
{
    if (h == DISP_E_EXCEPTION) {
        const std::uint32_t code = std::uint32_t(excep.scode);
        const int number = (code & 0xFFFF0000u) == 0x800A0000u ? int(code & 0xFFFF) : int(excep.scode);
        return {number, text(excep.description)};
    }
    if (h == DISP_E_UNKNOWNNAME || h == DISP_E_MEMBERNOTFOUND)
        return {438, QStringLiteral("Object doesn't support this property or method")};
    if (h == DISP_E_TYPEMISMATCH)
        return {13, QStringLiteral("Type mismatch")};
    // The failing HRESULT itself becomes the number; it is nonzero, so failed() holds for the
    // caller.
    return {int(h), QStringLiteral("Automation error")};
}

// Bool stays Bool, and every integer kind is sent as a 32-bit integer through toInt; anything
// else, doubles included, is sent as its toString text (1.5 goes as "1.5").
Variant toVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool();
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        return std::int32_t(v.toInt());
    default: return v.toString().toStdU16String();
    }
}

// Both integer widths come back as int, a BStr as QString, and Empty or any other kind as an
// invalid QVariant.
QVariant fromVariant(const Variant &v)
{
    switch (varType(v)) {
    case VarType::Empty: return {};
    case VarType::Bool: return std::get<bool>(v);
    case VarType::I2: return int(std::get<std::int16_t>(v));
    case VarType::I4: return int(std::get<std::int32_t>(v));
    case VarType::BStr: return text(std::get<std::u16string>(v));
    }
    return {};
}

// The shared alive_ flag lets an invoke that outlives its object see that and leave busy_ alone;
// busy_ counts the invokes under way.
class ComHttpControl final : public HttpControl {
public:
    // Teardown runs in order: mark the object dead for any invoke still on the stack, cut the sink
    // so late events never reach this object, end a running exchange, unhook events, then detach
    // the client site.
    ~ComHttpControl() override
    {
        *alive_ = false;
        if (sink_)
            sink_->setHandler({});
        // A running exchange is told to end; the call that runs it holds
        // its own reference and lets the control go when it returns.
        if (busy_ > 0 && dispatch_)
            invoke(QStringLiteral("Action"), DISPATCH_PROPERTYPUT, Variant(std::int32_t(0)), nullptr);
        if (point_ && cookie_)
            point_->Unadvise(cookie_);
        if (ole_)
            ole_->SetClientSite(nullptr);
    }

    // Any failure to create, site or initialise the control gives 429; missing event support does
    // not fail, and the control then works without Transfer.
    HttpControlError start()
    {
        // The control library and the registry live in the program folder.
        const QString programDir = shared().ProgramDir;
        if (!programDir.isEmpty())
            CoSetRegistryFolder(programDir.toStdString());
        const std::string library = CoRegistryFolder() + '/' + webpull::WebpullLibraryName;
        const std::string registered = CoRegisteredServer(webpull::CLSID_HTTP);
        if (registered.empty() || !QFileInfo::exists(QString::fromStdString(registered)))
            CoRegisterServer(library);
        HRESULT h = CoCreateInstance(webpull::CLSID_HTTP, nullptr, IID_IDispatch, dispatch_.putVoid());
        if (Failed(h))
            return {429, QStringLiteral("ActiveX component can't create object")};
        ComPtr<IOleClientSite> site;
        CreateClientSite(
            [](DISPID id, Variant &value) {
                if (id != DISPID_AMBIENT_USERMODE)
                    return false;
                value = true; // run mode
                return true;
            },
            site.put());
        ComPtr<IPersistStreamInit> persist;
        // The short-circuit order matters: the client site is set before InitNew, and a failure at
        // any step stops the chain.
        if (Failed(queryInterface(dispatch_.get(), IID_IOleObject, ole_)) ||
            Failed(ole_->SetClientSite(site.get())) ||
            Failed(queryInterface(dispatch_.get(), IID_IPersistStreamInit, persist)) || Failed(persist->InitNew()))
            return {429, QStringLiteral("ActiveX component can't create object")};
        ComPtr<IConnectionPointContainer> points;
        if (Succeeded(queryInterface(dispatch_.get(), IID_IConnectionPointContainer, points)) &&
            Succeeded(points->FindConnectionPoint(webpull::DIID_DHTTPEvents, point_.put()))) {
            CreateEventSink(webpull::DIID_DHTTPEvents,
                            [this](DISPID id, const std::vector<Variant> &args) { onEvent(id, args); }, sink_.put());
            // Advise's result is not checked; cookie_ stays 0 when it fails, and the destructor
            // then skips Unadvise.
            point_->Advise(sink_.get(), &cookie_);
        }
        return {};
    }

    HttpControlError put(const QString &name, const QVariant &value) override
    {
        return invoke(name, DISPATCH_PROPERTYPUT, toVariant(value), nullptr);
    }

    // On failure value is left as it was.
    HttpControlError get(const QString &name, QVariant &value) override
    {
        Variant result;
        HttpControlError e = invoke(name, DISPATCH_PROPERTYGET, Variant{}, &result);
        if (!e.failed())
            value = fromVariant(result);
        return e;
    }

private:
    // The name is resolved on every call; an unknown name fails at GetIDsOfNames and maps through
    // errorFor with an empty ExcepInfo, giving 438.
    HttpControlError invoke(const QString &name, std::uint16_t flags, const Variant &arg, Variant *result)
    {
        // The call holds the control: a host that goes away during an
        // exchange leaves it alive until the exchange has ended.
        ComPtr<IDispatch> control = dispatch_;
        const std::shared_ptr<bool> alive = alive_;
        const std::u16string member = name.toStdU16String();
        DISPID id = 0;
        HRESULT h = control->GetIDsOfNames(GUID_NULL, &member, 1, 0, &id);
        ExcepInfo excep;
        if (Succeeded(h)) {
            DispParams params;
            // Only a property put carries an argument; a get passes none and receives into result.
            if (flags & DISPATCH_PROPERTYPUT)
                params.args.push_back(arg);
            ++busy_;
            h = control->Invoke(id, GUID_NULL, 0, flags, params, result, &excep, nullptr);
            // Events run inside Invoke and may destroy this object; the local copy of alive_ shows
            // whether busy_ may still be touched.
            if (*alive)
                --busy_;
        }
        return Succeeded(h) ? HttpControlError{} : errorFor(h, excep);
    }

    void onEvent(DISPID id, const std::vector<Variant> &args)
    {
        // The document arrives through Transfer; the other events are taken
        // and ignored.
        if (id != webpull::DISPID_Transfer || args.size() != 2 || !transferSink)
            return;
        // args[0] is taken as the running byte total and args[1] as the block; only these two
        // kinds are accepted here.
        const std::u16string &block = std::get<std::u16string>(args[1]);
        QByteArray bytes(qsizetype(block.size()), '\0');
        for (std::size_t i = 0; i < block.size(); ++i)
            bytes[qsizetype(i)] = char(block[i] & 0xFF); // the text is the bytes as ISO-8859-1
        transferSink(std::get<std::int32_t>(args[0]), bytes);
    }

    ComPtr<IDispatch> dispatch_;
    ComPtr<IOleObject> ole_;
    ComPtr<IConnectionPoint> point_;
    ComPtr<IEventSink> sink_;
    std::uint32_t cookie_ = 0;
    int busy_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

// When start fails, the unique_ptr destroys the partly built control, whose destructor checks each
// member before using it; the caller gets null plus the error.
std::unique_ptr<HttpControl> createComHttpControl(HttpControlError &error)
{
    auto control = std::make_unique<ComHttpControl>();
    error = control->start();
    if (error.failed())
        return nullptr;
    return control;
}

} // namespace morvel
