// The control library's module level: the table of creatable classes, the
// module's object count and lock, and its own path. The exports that use
// them are in module.cpp (entry points and class factory) and
// registration.cpp.
#pragma once

#include "com_interfaces.h"

#include <atomic>
#include <mutex>
#include <string>

namespace morvel::webpull {

enum ObjectKind : std::uint16_t { KindPlain = 0, KindAutomation = 1, KindControl = 2, KindEnd = 0xFFFF };

// What the table says of one class. The shared type information and its
// count of live users are filled at run time, under the module lock.
struct ObjectEntry {
    ObjectKind kind;
    com::CLSID clsid;
    const char *name;
    com::IUnknown *(*create)(com::IUnknown *outer); // the new object's inner IUnknown, or null
    std::uint32_t version;
    com::IID defaultIid;
    const char *helpFile;
    com::ITypeInfo *typeInfo;
    long typeInfoUsers;
    com::IID eventIid;
    // Controls only.
    std::uint32_t miscStatus;
    std::uint32_t activationPolicy;
    bool opaque;
    bool windowless;
    std::uint16_t toolboxBitmap;
    const char *windowClass;
    bool windowClassRegistered;
    std::uint16_t propertyPages;
    std::uint16_t customVerbs;
    bool wantsReflection;
};

// The dispatch interface a class's type information describes.
const com::InterfaceDesc &DispatchDescription(const ObjectEntry &entry);
// The class as its type information describes it (interfaces, source).
const com::ClassDesc &ClassDescription(const ObjectEntry &entry);

// The table, ended by an entry of kind KindEnd.
ObjectEntry *ObjectTable();

// The module's object count: live objects, LockServer(true) calls and the
// parking window each hold one.
void ModuleAddRef();
void ModuleRelease();
long ModuleObjectCount();
std::mutex &ModuleLock();
// The full path of this library, and its folder (where Registry.ini lives).
const std::string &ModulePath();
std::string ModuleFolder();

// MiscStatus bits the framework looks at.
enum : std::uint32_t {
    OLEMISC_ACTIVATEWHENVISIBLE = 0x100,
    OLEMISC_INVISIBLEATRUNTIME = 0x400,
    OLEMISC_NOUIACTIVATE = 0x4000,
    OLEMISC_SIMPLEFRAME = 0x10000,
};

} // namespace morvel::webpull

#define WEBPULL_EXPORT extern "C" __attribute__((visibility("default")))
