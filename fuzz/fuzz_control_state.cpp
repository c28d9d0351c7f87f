// Fuzzes the HTTP control's saved state as a container hands it back. The
// first byte picks the form: a stream (IPersistStreamInit) or a storage file
// holding the stream "CONTROLSAVESTREAM" (IPersistStorage). A state that
// loads must save, and that save must load and save to the same bytes.
#include "com_base.h"
#include "com_registry.h"
#include "webpull_ids.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

using namespace morvel::com;

DllGetClassObjectFn getClassObject = nullptr;
QString storagePath;

ComPtr<IUnknown> newControl()
{
    ComPtr<IClassFactory> factory;
    ComPtr<IUnknown> control;
    if (Failed(getClassObject(morvel::webpull::CLSID_HTTP, IID_IClassFactory, factory.putVoid()))
        || Failed(factory->CreateInstance(nullptr, IID_IUnknown, control.putVoid())))
        __builtin_trap();
    return control;
}

HRESULT loadStream(IUnknown *control, const std::string &bytes)
{
    ComPtr<IPersistStreamInit> persist;
    ComPtr<IStream> stream;
    if (Failed(queryInterface(control, IID_IPersistStreamInit, persist)) || Failed(CreateMemoryStream(bytes, stream.put())))
        __builtin_trap();
    return persist->Load(stream.get());
}

HRESULT loadStorageFile(IUnknown *control, const std::string &bytes)
{
    QFile file(storagePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        __builtin_trap();
    file.close();
    ComPtr<IStorage> storage;
    const HRESULT opened = OpenStorageFile(QFile::encodeName(storagePath).toStdString(), STGM_READ | STGM_SHARE_EXCLUSIVE, storage.put());
    if (Failed(opened))
        return opened;
    ComPtr<IPersistStorage> persist;
    if (Failed(queryInterface(control, IID_IPersistStorage, persist)))
        __builtin_trap();
    return persist->Load(storage.get());
}

std::string saved(IUnknown *control)
{
    ComPtr<IPersistStreamInit> persist;
    ComPtr<IStream> stream;
    if (Failed(queryInterface(control, IID_IPersistStreamInit, persist)) || Failed(CreateMemoryStream({}, stream.put()))
        || Failed(persist->Save(stream.get(), true)))
        __builtin_trap();
    return streamBytes(stream.get());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    void *library = dlopen(WEBPULL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        __builtin_trap();
    getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(library, "DllGetClassObject"));
    if (!getClassObject)
        __builtin_trap();
    storagePath = QStringLiteral("/tmp/fuzz_control_state.%1.stg").arg(::getpid());
    std::atexit([] { QFile::remove(storagePath); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool asStorage = data[0] & 1;
    const std::string bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    ComPtr<IUnknown> control = newControl();
    const HRESULT loaded = asStorage ? loadStorageFile(control.get(), bytes) : loadStream(control.get(), bytes);
    if (Failed(loaded))
        return 0;
    const std::string first = saved(control.get());
    ComPtr<IUnknown> again = newControl();
    if (Failed(loadStream(again.get(), first)) || saved(again.get()) != first)
        __builtin_trap();
    return 0;
}
