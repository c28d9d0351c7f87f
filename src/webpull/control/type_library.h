// The type library the control library carries: HTTPLib 2.0, the coclass
// HTTP, the dual interface IHTTP (32 properties in member order), the event
// interface DHTTPEvents (7 events) and the enumeration TAction.
#pragma once

#include "com_interfaces.h"

namespace morvel::webpull {

struct EnumValue {
    int value;
    const char *name;
    const char *help;
};

struct TypeLibrary {
    com::GUID libid;
    const char *name;
    const char *help;
    unsigned short major, minor;
    const char *coclassName;
    const char *coclassHelp;
    com::InterfaceDesc dispatch; // IHTTP
    com::InterfaceDesc events;   // DHTTPEvents
    const char *enumName;
    std::vector<EnumValue> enumValues; // TAction
};

const TypeLibrary &HttpTypeLibrary();

// Writes and removes the library's TypeLib key (with the module path).
com::HRESULT RegisterTypeLibrary(const std::string &modulePath);
void UnregisterTypeLibrary(const std::string &modulePath);

} // namespace morvel::webpull
