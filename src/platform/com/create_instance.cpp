// Finding a class's library in the registry and creating its objects.
#include "com_registry.h"
#include "registry.h"

#include <QFileInfo>
#include <dlfcn.h>
#include <map>
#include <mutex>

namespace morvel::com {

namespace {

std::mutex lock;
std::string registryFolder;
std::map<std::string, void *> loaded; // libraries stay loaded for the process

std::string ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&ownFolder), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath().toStdString();
    return ".";
}

void *loadLibrary(const std::string &path)
{
    std::lock_guard guard(lock);
    auto it = loaded.find(path);
    if (it != loaded.end())
        return it->second;
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        loaded[path] = handle;
    return handle;
}

} // namespace

void CoSetRegistryFolder(const std::string &folder)
{
    std::lock_guard guard(lock);
    registryFolder = folder;
}

std::string CoRegistryFolder()
{
    std::lock_guard guard(lock);
    if (registryFolder.empty())
        registryFolder = ownFolder();
    return registryFolder;
}

std::string CoRegisteredServer(const CLSID &clsid)
{
    const QString key = QStringLiteral("CLSID/%1/InprocServer32").arg(QString::fromStdString(guidText(clsid)));
    return registryDefault(QString::fromStdString(CoRegistryFolder()), key).toStdString();
}

HRESULT CoGetClassObject(const CLSID &clsid, const IID &iid, void **out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    const std::string path = CoRegisteredServer(clsid);
    if (path.empty())
        return REGDB_E_CLASSNOTREG;
    void *library = loadLibrary(path);
    auto get = library ? reinterpret_cast<DllGetClassObjectFn>(dlsym(library, "DllGetClassObject")) : nullptr;
    if (!get)
        return CO_E_DLLNOTFOUND;
    return get(clsid, iid, out);
}

HRESULT CoCreateInstance(const CLSID &clsid, IUnknown *outer, const IID &iid, void **out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    ComPtr<IClassFactory> factory;
    HRESULT h = CoGetClassObject(clsid, IID_IClassFactory, factory.putVoid());
    if (Failed(h))
        return h;
    return factory->CreateInstance(outer, iid, out);
}

HRESULT CoRegisterServer(const std::string &libraryPath)
{
    void *library = loadLibrary(libraryPath);
    auto reg = library ? reinterpret_cast<DllRegisterServerFn>(dlsym(library, "DllRegisterServer")) : nullptr;
    return reg ? reg() : E_FAIL;
}

} // namespace morvel::com
