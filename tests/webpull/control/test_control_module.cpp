// The control library's module level: its exports, class factory, object
// count, aggregation and self-registration into the Registry.ini beside it.
// Each test loads its own copy of the library from a folder of its own, so
// counts start at 0 and registration writes there.
#include "control_container.h"
#include "inplace_container.h"
#include "registry.h"
#include "temp_folder.h"

#include <QProcess>
#include <QSettings>

using namespace morvel::test;
using namespace morvel::com;
using morvel::webpull::CLSID_HTTP;

namespace {

class ControlModule : public testing::Test {
protected:
    TempFolder folder;
    QString libraryPath = folder.file(QStringLiteral("libwebpull.so"));
    std::unique_ptr<ControlLibrary> library;

    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(MORVEL_PROGRAM_DIR "/libwebpull.so"), libraryPath));
        library = std::make_unique<ControlLibrary>(libraryPath);
        ASSERT_TRUE(library->getClassObject);
    }

    ComPtr<IClassFactory> factory()
    {
        ComPtr<IClassFactory> f;
        EXPECT_EQ(library->getClassObject(CLSID_HTTP, IID_IClassFactory, f.putVoid()), S_OK);
        return f;
    }

    // Every value name in the registry file, with its key.
    QStringList registryKeys() const
    {
        QSettings s(morvel::registryFile(folder.path()), QSettings::IniFormat);
        return s.allKeys();
    }
    QString value(const QString &key) const { return morvel::registryDefault(folder.path(), key); }
};

// An aggregating object: counts the references its inner object passes on.
struct Outer final : IUnknown {
    int refs = 1;
    HRESULT QueryInterface(const IID &, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
};

TEST_F(ControlModule, ClassObjectsAndTheObjectCount)
{
    void *out = reinterpret_cast<void *>(1);
    const CLSID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(library->getClassObject(unknown, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(library->getClassObject(CLSID_HTTP, IID_IClassFactory, nullptr), E_INVALIDARG);
    EXPECT_EQ(library->getClassObject(CLSID_HTTP, IID_IStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(library->canUnloadNow(), S_OK);

    ComPtr<IClassFactory> f = factory();
    ComPtr<IUnknown> asUnknown;
    EXPECT_EQ(f->QueryInterface(IID_IUnknown, asUnknown.putVoid()), S_OK);
    // A factory alone keeps nothing loaded; a lock does.
    EXPECT_EQ(library->canUnloadNow(), S_OK);
    EXPECT_EQ(f->LockServer(true), S_OK);
    EXPECT_EQ(library->canUnloadNow(), S_FALSE);
    EXPECT_EQ(f->LockServer(false), S_OK);
    EXPECT_EQ(library->canUnloadNow(), S_OK);

    ComPtr<IDispatch> control;
    EXPECT_EQ(f->CreateInstance(nullptr, IID_IDispatch, nullptr), E_INVALIDARG);
    ASSERT_EQ(f->CreateInstance(nullptr, IID_IDispatch, control.putVoid()), S_OK);
    EXPECT_EQ(library->canUnloadNow(), S_FALSE);
    control.reset();
    EXPECT_EQ(library->canUnloadNow(), S_OK);
}

TEST_F(ControlModule, AggregationHandsOutOnlyTheInnerUnknown)
{
    ComPtr<IClassFactory> f = factory();
    Outer outer;
    void *out = reinterpret_cast<void *>(1);
    EXPECT_EQ(f->CreateInstance(&outer, IID_IDispatch, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(library->canUnloadNow(), S_OK);

    IUnknown *inner = nullptr;
    ASSERT_EQ(f->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void **>(&inner)), S_OK);
    EXPECT_EQ(library->canUnloadNow(), S_FALSE);
    // The inner object's other interfaces count on the outer object.
    IDispatch *dispatch = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch)), S_OK);
    EXPECT_EQ(outer.refs, 2);
    dispatch->Release();
    EXPECT_EQ(outer.refs, 1);
    inner->Release();
    EXPECT_EQ(library->canUnloadNow(), S_OK);
}

TEST_F(ControlModule, OnlyTheFourEntryPointsAreVisible)
{
    QProcess nm;
    // Global symbols only: local ones in the dynamic table are not visible.
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--extern-only"), QStringLiteral("--defined-only"),
                                    libraryPath});
    ASSERT_TRUE(nm.waitForFinished(10000));
    QStringList names;
    for (const QString &line : QString::fromLatin1(nm.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        names << line.section(u' ', -1);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("DllCanUnloadNow"), QStringLiteral("DllGetClassObject"),
                                  QStringLiteral("DllRegisterServer"), QStringLiteral("DllUnregisterServer")}));
}

TEST_F(ControlModule, RegisteringTwiceLeavesOneCleanTreeWithoutSafeCategories)
{
    const QString clsid = QStringLiteral("CLSID/") + QString::fromStdString(guidText(CLSID_HTTP));
    const QString libid = QString::fromStdString(guidText(morvel::webpull::LIBID_HTTPLib));
    ASSERT_EQ(library->registerServer(), S_OK);
    // Something left by an older registration, with a subkey of its own.
    morvel::setRegistryDefault(folder.path(), clsid + QStringLiteral("/Implemented Categories/{7DD95801-9882-11CF-9FA9-00AA006C42C4}/Old"), QStringLiteral("x"));
    morvel::setRegistryDefault(folder.path(), clsid + QStringLiteral("/Stale"), QStringLiteral("y"));
    ASSERT_EQ(library->registerServer(), S_OK);

    EXPECT_EQ(value(clsid), QStringLiteral("Ostrin Inc. - HTTP ActiveX Control"));
    EXPECT_EQ(value(clsid + QStringLiteral("/InprocServer32")), libraryPath);
    EXPECT_EQ(morvel::registryValue(folder.path(), clsid + QStringLiteral("/InprocServer32"), QStringLiteral("ThreadingModel")),
              QStringLiteral("Apartment"));
    EXPECT_EQ(value(clsid + QStringLiteral("/ProgID")), QStringLiteral("HTTP.HTTP.2"));
    EXPECT_EQ(value(clsid + QStringLiteral("/VersionIndependentProgID")), QStringLiteral("HTTP.HTTP"));
    EXPECT_EQ(value(clsid + QStringLiteral("/TypeLib")), libid);
    EXPECT_TRUE(morvel::registryKeyExists(folder.path(), clsid + QStringLiteral("/Control")));
    EXPECT_EQ(value(clsid + QStringLiteral("/MiscStatus")), QStringLiteral("0"));
    EXPECT_EQ(value(clsid + QStringLiteral("/MiscStatus/1")), QStringLiteral("132497"));
    EXPECT_EQ(value(clsid + QStringLiteral("/ToolboxBitmap32")), libraryPath + QStringLiteral(", 1"));
    EXPECT_EQ(value(clsid + QStringLiteral("/Version")), QStringLiteral("2.0"));
    EXPECT_EQ(value(QStringLiteral("HTTP.HTTP/CurVer")), QStringLiteral("HTTP.HTTP.2"));
    EXPECT_EQ(value(QStringLiteral("HTTP.HTTP.2/CLSID")), QString::fromStdString(guidText(CLSID_HTTP)));
    EXPECT_EQ(value(QStringLiteral("TypeLib/") + libid + QStringLiteral("/2.0/0/linux")), libraryPath);

    QStringList subkeys = morvel::registrySubkeys(folder.path(), clsid);
    subkeys.sort();
    EXPECT_EQ(subkeys, (QStringList{QStringLiteral("Control"), QStringLiteral("InprocServer32"), QStringLiteral("MiscStatus"),
                                    QStringLiteral("ProgID"), QStringLiteral("ToolboxBitmap32"), QStringLiteral("TypeLib"),
                                    QStringLiteral("Version"), QStringLiteral("VersionIndependentProgID")}));
    for (const QString &key : registryKeys())
        EXPECT_FALSE(key.contains(QStringLiteral("7DD9580"))) << key.toStdString();

    // Created by class id through the registry, as a host creates it.
    CoSetRegistryFolder(folder.path().toStdString());
    ComPtr<IDispatch> control;
    EXPECT_EQ(CoCreateInstance(CLSID_HTTP, nullptr, IID_IDispatch, control.putVoid()), S_OK);
    const CLSID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(CoCreateInstance(other, nullptr, IID_IDispatch, control.putVoid()), REGDB_E_CLASSNOTREG);
    CoSetRegistryFolder({});
}

TEST_F(ControlModule, UnregisteringRemovesEveryKeyOfTheControl)
{
    morvel::setRegistryValue(folder.path(), QStringLiteral("Other/Key"), QStringLiteral("Name"), QStringLiteral("kept"));
    ASSERT_EQ(library->registerServer(), S_OK);
    const QString clsid = QStringLiteral("CLSID/") + QString::fromStdString(guidText(CLSID_HTTP));
    morvel::setRegistryDefault(folder.path(), clsid + QStringLiteral("/Implemented Categories/{7DD95802-9882-11CF-9FA9-00AA006C42C4}"), QString());
    morvel::setRegistryDefault(folder.path(), QStringLiteral("HTTP.HTTP/Extra/Deeper/Deepest"), QStringLiteral("z"));
    ASSERT_EQ(library->unregisterServer(), S_OK);
    EXPECT_EQ(registryKeys(), QStringList{QStringLiteral("Other/Key/Name")});
    // Nothing to remove is no failure.
    EXPECT_EQ(library->unregisterServer(), S_OK);
}

TEST_F(ControlModule, ParkingWindowKeepsTheModuleLoadedUntilItIsUnloaded)
{
    namespace msgwin = morvel::msgwin;
    InPlaceOptions noWindow;
    noWindow.containerWindow = false;
    msgwin::HWND window = nullptr, parking = nullptr;
    {
        ComPtr<IOleObject> ole;
        ASSERT_EQ(factory()->CreateInstance(nullptr, IID_IOleObject, ole.putVoid()), S_OK);
        auto container = InPlaceContainer::create(noWindow);
        container->embed(ole.get());
        ASSERT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
        ComPtr<IOleWindow> oleWindow;
        ASSERT_EQ(queryInterface(ole.get(), IID_IOleWindow, oleWindow), S_OK);
        ASSERT_EQ(oleWindow->GetWindow(&window), S_OK);
        EXPECT_EQ(msgwin::ClassName(window), "HTTPWndClass");
        parking = msgwin::GetParent(window);
        EXPECT_EQ(msgwin::ClassName(parking), "CtlFrameWork_Parking");
        ole->Close();
        ole->SetClientSite(nullptr);
    }
    // The control's window went with it; the parking window holds the module.
    EXPECT_FALSE(msgwin::IsWindow(window));
    EXPECT_TRUE(msgwin::IsWindow(parking));
    EXPECT_EQ(library->canUnloadNow(), S_FALSE);
    // Unloading destroys it and gives the window classes back.
    ASSERT_EQ(dlclose(std::exchange(library->handle, nullptr)), 0);
    EXPECT_FALSE(msgwin::IsWindow(parking));
    EXPECT_FALSE(msgwin::IsClassRegistered("CtlFrameWork_Parking"));
    EXPECT_FALSE(msgwin::IsClassRegistered("HTTPWndClass"));
}

} // namespace
