// Self-registration: the class, its program identifiers, the type library,
// written into the Registry.ini beside the library; and their removal.
//
// The class is not marked safe for scripting or for initialisation from
// persistent data: a script or a saved state could make it overwrite any
// file (LocalFile), send any file (AttachedFile) or load any library
// (WinsockPath). Unregistration still removes such marks left by others.
#include "module.h"
#include "registry.h"
#include "type_library.h"

#include <QString>

namespace morvel::webpull {

namespace {

const char *const SafeCategories[] = {
    "{7DD95801-9882-11CF-9FA9-00AA006C42C4}", // safely scriptable
    "{7DD95802-9882-11CF-9FA9-00AA006C42C4}", // safely initializable from persistent data
};

QString clsidKey(const ObjectEntry &e)
{
    return QStringLiteral("CLSID/") + QString::fromStdString(com::guidText(e.clsid));
}

QString progId(const ObjectEntry &e)
{
    return QStringLiteral("HTTP.") + QLatin1String(e.name);
}

QString versionedProgId(const ObjectEntry &e)
{
    return progId(e) + u'.' + QString::number(e.version);
}

// Each step stops at the first failing registry call; failures are not
// reported.
void registerEntry(const QString &dir, const ObjectEntry &e)
{
    const QString description = QStringLiteral("Ostrin Inc. - %1 ActiveX Control").arg(QLatin1String(e.name));
    const QString key = clsidKey(e);
    const QString path = QString::fromStdString(ModulePath());
    const QString idText = QString::fromStdString(com::guidText(e.clsid));
    deleteRegistryTree(dir, key);
    if (!setRegistryDefault(dir, key, description) ||
        !setRegistryDefault(dir, key + QStringLiteral("/InprocServer32"), path))
        return;
    setRegistryValue(dir, key + QStringLiteral("/InprocServer32"), QStringLiteral("ThreadingModel"),
                     QStringLiteral("Apartment"));
    if (e.kind != KindAutomation && e.kind != KindControl)
        return;
    if (!setRegistryDefault(dir, progId(e), description) ||
        !setRegistryDefault(dir, progId(e) + QStringLiteral("/CLSID"), idText) ||
        !setRegistryDefault(dir, progId(e) + QStringLiteral("/CurVer"), versionedProgId(e)))
        return;
    if (!setRegistryDefault(dir, versionedProgId(e), description) ||
        !setRegistryDefault(dir, versionedProgId(e) + QStringLiteral("/CLSID"), idText))
        return;
    if (!setRegistryDefault(dir, key + QStringLiteral("/VersionIndependentProgID"), progId(e)) ||
        !setRegistryDefault(dir, key + QStringLiteral("/ProgID"), versionedProgId(e)) ||
        !setRegistryDefault(dir, key + QStringLiteral("/TypeLib"), QString::fromStdString(com::guidText(HttpTypeLibrary().libid))))
        return;
    if (e.kind != KindControl)
        return;
    if (!createRegistryKey(dir, key + QStringLiteral("/Control")) ||
        !setRegistryDefault(dir, key + QStringLiteral("/MiscStatus"), QStringLiteral("0")) ||
        !setRegistryDefault(dir, key + QStringLiteral("/MiscStatus/1"), QString::number(e.miscStatus)) ||
        !setRegistryDefault(dir, key + QStringLiteral("/ToolboxBitmap32"),
                            path + QStringLiteral(", ") + QString::number(e.toolboxBitmap)))
        return;
    setRegistryDefault(dir, key + QStringLiteral("/Version"), QString::number(e.version) + QStringLiteral(".0"));
}

void unregisterEntry(const QString &dir, const ObjectEntry &e)
{
    const bool removed = deleteRegistryTree(dir, clsidKey(e));
    if ((e.kind == KindAutomation || e.kind == KindControl) && removed) {
        deleteRegistryTree(dir, progId(e));
        deleteRegistryTree(dir, versionedProgId(e));
    }
}

} // namespace

} // namespace morvel::webpull

using namespace morvel::webpull;
namespace com = morvel::com;

WEBPULL_EXPORT com::HRESULT DllRegisterServer()
{
    if (ModulePath().empty())
        return com::E_FAIL;
    const QString dir = QString::fromStdString(ModuleFolder());
    for (const ObjectEntry *e = ObjectTable(); e->kind != KindEnd; ++e) {
        if (e->kind <= KindControl)
            registerEntry(dir, *e);
    }
    return RegisterTypeLibrary(ModulePath());
}

WEBPULL_EXPORT com::HRESULT DllUnregisterServer()
{
    if (ModulePath().empty())
        return com::S_OK;
    const QString dir = QString::fromStdString(ModuleFolder());
    for (const ObjectEntry *e = ObjectTable(); e->kind != KindEnd; ++e) {
        if (e->kind <= KindControl)
            unregisterEntry(dir, *e);
    }
    UnregisterTypeLibrary(ModulePath());
    for (const ObjectEntry *e = ObjectTable(); e->kind != KindEnd; ++e) {
        for (const char *category : SafeCategories)
            morvel::deleteRegistryTree(dir, clsidKey(*e) + QStringLiteral("/Implemented Categories/") + QLatin1String(category));
    }
    return com::S_OK;
}
