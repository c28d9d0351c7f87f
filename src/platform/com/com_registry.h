// Creating objects by class identifier: the class's library is found
// through the registry stand-in (CLSID/{id}/InprocServer32), loaded once and
// asked for its class factory.
#pragma once

#include "com_interfaces.h"

#include <string>

namespace morvel::com {

// The folder whose Registry.ini is read; by default the folder of this
// library, which is the program folder.
MRVCOM_API void CoSetRegistryFolder(const std::string &folder);
MRVCOM_API std::string CoRegistryFolder();

// REGDB_E_CLASSNOTREG when the class has no registered library,
// CO_E_DLLNOTFOUND when it cannot be loaded or exports no class objects.
MRVCOM_API HRESULT CoGetClassObject(const CLSID &clsid, const IID &iid, void **out);
MRVCOM_API HRESULT CoCreateInstance(const CLSID &clsid, IUnknown *outer, const IID &iid, void **out);

// The registered library path of a class, empty when none.
MRVCOM_API std::string CoRegisteredServer(const CLSID &clsid);

// The entry points every control library exports.
using DllGetClassObjectFn = HRESULT (*)(const CLSID &, const IID &, void **);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

// Calls a library's DllRegisterServer (loading it); E_FAIL when it cannot
// be loaded.
MRVCOM_API HRESULT CoRegisterServer(const std::string &libraryPath);

} // namespace morvel::com
