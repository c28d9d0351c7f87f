// Load and unload of the library, the object table, the class factory and
// the exports DllGetClassObject and DllCanUnloadNow.
#include "module.h"

#include "control_base.h"
#include "http_control.h"
#include "msg_window.h"
#include "simple_object.h"
#include "winsock_table.h"
#include "webpull_ids.h"

#include <QFileInfo>
#include <cstring>
#include <dlfcn.h>
#include <new>

namespace morvel::webpull {

namespace {

std::atomic<long> objectCount{0};

ObjectEntry table[] = {
    {KindControl, CLSID_HTTP, "HTTP", &HTTP::Create, 2, IID_IHTTP, "HTTP.HLP", nullptr, 0, DIID_DHTTPEvents,
     0x20591, 0, false, true, 1, "HTTPWndClass", false, 0, 0, false},
    {KindEnd, {}, nullptr, nullptr, 0, {}, nullptr, nullptr, 0, {}, 0, 0, false, false, 0, nullptr, false, 0, 0, false},
};

// Process attach: the module's path, the Winsock state and the message
// window class. Process detach: the window classes, the parking window and
// its share of the object count go again.
__attribute__((constructor)) void attach()
{
    ModulePath();
    SetWinsockPath("");
    RegisterMsgClass();
}

__attribute__((destructor)) void detach()
{
    for (ObjectEntry *e = table; e->kind != KindEnd; ++e) {
        if (e->windowClass && e->windowClassRegistered) {
            msgwin::UnregisterClass(e->windowClass);
            e->windowClassRegistered = false;
        }
    }
    DestroyFrameworkWindows();
}

class ClassFactory final : public com::SimpleObject<com::IClassFactory> {
public:
    explicit ClassFactory(ObjectEntry *entry) : SimpleObject(com::IID_IClassFactory), entry_(entry) {}

    com::HRESULT CreateInstance(com::IUnknown *outer, const com::IID &iid, void **out) override
    {
        if (!out)
            return com::E_INVALIDARG;
        *out = nullptr;
        // An aggregating outer object can only be given the inner IUnknown;
        // refuse before anything is made.
        if (outer && !(iid == com::IID_IUnknown))
            return com::E_INVALIDARG;
        com::IUnknown *object = entry_->create(outer);
        if (!object)
            return com::E_OUTOFMEMORY;
        if (outer) {
            *out = object;
            return com::S_OK;
        }
        const com::HRESULT h = object->QueryInterface(iid, out);
        object->Release();
        return h;
    }
    com::HRESULT LockServer(bool lock) override
    {
        if (lock)
            ModuleAddRef();
        else
            ModuleRelease();
        return com::S_OK;
    }

private:
    ObjectEntry *entry_;
};

} // namespace

ObjectEntry *ObjectTable()
{
    return table;
}

void ModuleAddRef()
{
    ++objectCount;
}

void ModuleRelease()
{
    --objectCount;
}

long ModuleObjectCount()
{
    return objectCount.load();
}

std::mutex &ModuleLock()
{
    static std::mutex lock;
    return lock;
}

const std::string &ModulePath()
{
    // Made on first use: the load-time entry point may run before the
    // module's other statics are built.
    static const std::string path = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void *>(&ModuleObjectCount), &info) && info.dli_fname)
            return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteFilePath().toStdString();
        return std::string();
    }();
    return path;
}

std::string ModuleFolder()
{
    return QFileInfo(QString::fromStdString(ModulePath())).absolutePath().toStdString();
}

} // namespace morvel::webpull

using namespace morvel::webpull;
namespace com = morvel::com;

WEBPULL_EXPORT com::HRESULT DllGetClassObject(const com::CLSID &clsid, const com::IID &iid, void **out)
{
    if (!out)
        return com::E_INVALIDARG;
    *out = nullptr;
    ObjectEntry *entry = ObjectTable();
    while (entry->kind != KindEnd && std::memcmp(&entry->clsid, &clsid, sizeof clsid) != 0)
        ++entry;
    if (entry->kind == KindEnd)
        return com::CLASS_E_CLASSNOTAVAILABLE;
    auto *factory = new (std::nothrow) ClassFactory(entry);
    if (!factory)
        return com::E_OUTOFMEMORY;
    const com::HRESULT h = factory->QueryInterface(iid, out);
    factory->Release();
    return h;
}

WEBPULL_EXPORT com::HRESULT DllCanUnloadNow()
{
    return ModuleObjectCount() == 0 ? com::S_OK : com::S_FALSE;
}
