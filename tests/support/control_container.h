// A test container for the HTTP control: loads the control library (the
// build's, or a copy in a folder of the test's own so that registration
// writes there), creates the control through its exports, plays the client
// site (with a user mode the test sets) and records every event as text.
// Members are put and read by name through dispatch, as a host does.
#pragma once

#include "com_registry.h"
#include "container.h"
#include "webpull_ids.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace morvel::test {

using namespace morvel::com;

// The exports of one loaded copy of the control library.
struct ControlLibrary {
    // Stays null if dlopen failed; the exports then stay null as well.
    void *handle = nullptr;
    DllGetClassObjectFn getClassObject = nullptr;
    DllCanUnloadNowFn canUnloadNow = nullptr;
    DllRegisterServerFn registerServer = nullptr;
    DllRegisterServerFn unregisterServer = nullptr;

    explicit ControlLibrary(const QString &path)
    {
        // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at first
        // call.
        handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_TRUE(handle) << dlerror();
        if (!handle)
            return;
        // Each export is looked up by name; any that is absent stays null.
        getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle, "DllCanUnloadNow"));
        registerServer = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "DllRegisterServer"));
        unregisterServer = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, "DllUnregisterServer"));
    }
    // The library in the build's program folder.
    static ControlLibrary &built()
    {
        // A function-local static: loaded on the first call and kept for the rest of the test
        // program.
        static ControlLibrary library(QStringLiteral(MORVEL_PROGRAM_DIR "/libwebpull.so"));
        return library;
    }
};

// The outcome of a put or get: the result, and the error's number and text.
struct Call {
    // number and description are filled only when Invoke returns DISP_E_EXCEPTION; value holds
    // what a get returned.
    HRESULT result = S_OK;
    int number = 0;
    std::string description;
    Variant value;
};

class ControlContainer {
public:
    // The control is built in order: class factory, then IDispatch, then a client site, then an
    // event sink advised on DHTTPEvents. Without a factory or a control it stops early.
    explicit ControlContainer(ControlLibrary &library = ControlLibrary::built(), bool userMode = true)
        : userMode_(userMode)
    {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(library.getClassObject(webpull::CLSID_HTTP, IID_IClassFactory, factory.putVoid()), S_OK);
        if (!factory)
            return;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, control.putVoid()), S_OK);
        if (!control)
            return;
        CreateClientSite(
            [this](DISPID id, Variant &value) {
                // The site answers only the user mode ambient and reports every other ambient
                // property as not supported.
                if (id != DISPID_AMBIENT_USERMODE)
                    return false;
                value = userMode_;
                return true;
            },
            site.put());
        ComPtr<IOleObject> ole;
        EXPECT_EQ(queryInterface(control.get(), IID_IOleObject, ole), S_OK);
        EXPECT_EQ(ole->SetClientSite(site.get()), S_OK);
        ComPtr<IConnectionPointContainer> points;
        EXPECT_EQ(queryInterface(control.get(), IID_IConnectionPointContainer, points), S_OK);
        EXPECT_EQ(points->FindConnectionPoint(webpull::DIID_DHTTPEvents, eventPoint.put()), S_OK);
        CreateEventSink(webpull::DIID_DHTTPEvents,
                        [this](DISPID id, const std::vector<Variant> &args) { record(id, args); }, sink.put());
        EXPECT_EQ(eventPoint->Advise(sink.get(), &cookie), S_OK);
    }
    ~ControlContainer()
    {
        // The handler is cleared first, so an event sent while unadvising never reaches record.
        sink->setHandler({});
        if (eventPoint)
            eventPoint->Unadvise(cookie);
    }

    template <class T>
    ComPtr<T> as(const IID &iid)
    {
        ComPtr<T> out;
        EXPECT_EQ(queryInterface(control.get(), iid, out), S_OK);
        return out;
    }

    Call put(const std::u16string &name, const Variant &value) { return invoke(name, DISPATCH_PROPERTYPUT, value); }
    Call get(const std::u16string &name) { return invoke(name, DISPATCH_PROPERTYGET, {}); }
    std::string text(const std::u16string &name)
    {
        const Call c = get(name);
        // A string result comes back as UTF-8. Anything else becomes the error text in angle
        // brackets; for example, description "Bad" gives "<Bad>".
        return varType(c.value) == VarType::BStr ? toUtf8(std::get<std::u16string>(c.value)) : "<" + c.description + ">";
    }
    std::int32_t number(const std::u16string &name)
    {
        Variant v;
        EXPECT_EQ(changeType(get(name).value, VarType::I4, v), S_OK);
        // Returns -999 when the value cannot be turned into a 32-bit integer.
        return varType(v) == VarType::I4 ? std::get<std::int32_t>(v) : -999;
    }

    // Each event as "Name arg arg"; Transfer blocks also land in body.
    std::vector<std::string> events;
    std::string body;
    // Called after each event has been recorded, with that event's DISPID.
    std::function<void(DISPID)> onEvent;

    bool userMode_;
    ComPtr<IDispatch> control;
    ComPtr<IOleClientSite> site;
    ComPtr<IConnectionPoint> eventPoint;
    ComPtr<IEventSink> sink;
    std::uint32_t cookie = 0;

private:
    Call invoke(const std::u16string &name, std::uint16_t flags, const Variant &arg)
    {
        Call call;
        DISPID id = 0;
        // The name is resolved on every call; if it is unknown, the failing result is returned
        // with no Invoke.
        call.result = control->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id);
        if (Failed(call.result))
            return call;
        DispParams params;
        // Only a property put carries an argument; a get passes none.
        if (flags & DISPATCH_PROPERTYPUT)
            params.args.push_back(arg);
        ExcepInfo excep;
        call.result = control->Invoke(id, GUID_NULL, 0, flags, params, &call.value, &excep, nullptr);
        if (call.result == DISP_E_EXCEPTION) {
            // The error number is the low 16 bits of scode; for example, 0x800A01B6 gives 0x01B6 =
            // 438.
            call.number = int(std::uint32_t(excep.scode) & 0xFFFF);
            call.description = toUtf8(excep.description);
        }
        return call;
    }

    void record(DISPID id, const std::vector<Variant> &args)
    {
        // The names are indexed by DISPID 1 to 7; any other id is written as "?".
        static const char *const names[] = {"", "Error", "Connected", "Disconnected", "Header", "StartTransfer",
                                            "Transfer", "EndTransfer"};
        std::string line = id >= 1 && id <= 7 ? names[id] : "?";
        // For Transfer, only the first argument goes into the line; the block in the second is
        // added to body below.
        for (const Variant &a : id == webpull::DISPID_Transfer ? std::vector<Variant>{args[0]} : args) {
            Variant t;
            changeType(a, VarType::BStr, t);
            line += ' ' + toUtf8(std::get<std::u16string>(t));
        }
        if (id == webpull::DISPID_Transfer) {
            // Each char16_t is cut to its low byte, so the block is taken as one byte per
            // character.
            for (char16_t c : std::get<std::u16string>(args[1]))
                body += char(c & 0xFF);
        }
        events.push_back(line);
        if (onEvent)
            onEvent(id);
    }
};

} // namespace morvel::test
