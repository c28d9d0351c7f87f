// The control saved into and loaded from a storage's stream
// "CONTROLSAVESTREAM", in memory and in a storage file: the same bytes as
// its stream persistence, the dirty flag and the advise sinks around a save,
// and the refusals of a storage without the stream or with a bad one.
#include "control_container.h"
#include "control_settings.h"
#include "recording_sinks.h"
#include "temp_folder.h"

using namespace morvel::test;
using namespace morvel::com;

namespace {

const std::u16string Name = u"CONTROLSAVESTREAM";

std::string storedBytes(IStorage *storage)
{
    ComPtr<IStream> stream;
    EXPECT_EQ(storage->OpenStream(Name, 0x10, stream.put()), S_OK);
    return stream ? streamBytes(stream.get()) : std::string();
}

TEST(ControlStorage, RoundTripThroughAStorageCarriesTheStreamBytes)
{
    ControlContainer first;
    setSettings(first);
    ComPtr<IStorage> storage;
    ASSERT_EQ(CreateMemoryStorage(storage.put()), S_OK);
    auto persist = first.as<IPersistStorage>(IID_IPersistStorage);
    ASSERT_EQ(persist->Save(storage.get(), true), S_OK);
    std::vector<std::u16string> names;
    storage->EnumElements(names);
    EXPECT_EQ(names, std::vector<std::u16string>{Name});
    EXPECT_EQ(storedBytes(storage.get()), saved(first));

    ControlContainer second;
    ASSERT_EQ(second.as<IPersistStorage>(IID_IPersistStorage)->Load(storage.get()), S_OK);
    expectSettings(second);
    // Saving again over the same storage replaces the stream.
    ASSERT_EQ(second.put(u"ProxyServer", std::u16string(u"other")).result, S_OK);
    ASSERT_EQ(second.as<IPersistStorage>(IID_IPersistStorage)->Save(storage.get(), true), S_OK);
    EXPECT_EQ(storedBytes(storage.get()), saved(second));
}

TEST(ControlStorage, RoundTripThroughAStorageFile)
{
    TempFolder dir;
    const std::string path = dir.file(QStringLiteral("form.stg")).toStdString();
    ControlContainer first;
    setSettings(first);
    {
        ComPtr<IStorage> storage;
        ASSERT_EQ(CreateStorageFile(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, storage.put()), S_OK);
        ASSERT_EQ(first.as<IPersistStorage>(IID_IPersistStorage)->Save(storage.get(), false), S_OK);
        ASSERT_EQ(storage->Commit(), S_OK);
    }
    ComPtr<IStorage> storage;
    ASSERT_EQ(OpenStorageFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, storage.put()), S_OK);
    ControlContainer second;
    ASSERT_EQ(second.as<IPersistStorage>(IID_IPersistStorage)->Load(storage.get()), S_OK);
    expectSettings(second);
    EXPECT_EQ(storedBytes(storage.get()), saved(first));
    // A read-only storage takes no save, and the control stays dirty.
    ASSERT_EQ(second.put(u"Accept", std::u16string(u"text/*")).result, S_OK);
    auto persist = second.as<IPersistStorage>(IID_IPersistStorage);
    EXPECT_EQ(persist->Save(storage.get(), false), STG_E_ACCESSDENIED);
    EXPECT_EQ(persist->SaveCompleted(nullptr), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
}

TEST(ControlStorage, SaveCompletedCleansTheControlAndTellsTheSinks)
{
    ControlContainer c;
    auto persist = c.as<IPersistStorage>(IID_IPersistStorage);
    auto ole = c.as<IOleObject>(IID_IOleObject);
    auto sink = made(new RecordingAdviseSink);
    std::uint32_t cookie = 0;
    ASSERT_EQ(ole->Advise(sink.get(), &cookie), S_OK);
    EXPECT_NE(cookie, 0u);

    ASSERT_EQ(c.put(u"Accept", std::u16string(u"text/*")).result, S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    ComPtr<IStorage> storage;
    CreateMemoryStorage(storage.put());
    ASSERT_EQ(persist->Save(storage.get(), true), S_OK);
    // The save is announced; the control is clean only when it completes.
    EXPECT_EQ(sink->heard, std::vector<std::string>{"save"});
    EXPECT_EQ(persist->IsDirty(), S_OK);
    EXPECT_EQ(persist->SaveCompleted(nullptr), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    EXPECT_EQ(sink->heard, (std::vector<std::string>{"save", "save"}));
    // Completing twice announces nothing more.
    EXPECT_EQ(persist->SaveCompleted(nullptr), S_OK);
    EXPECT_EQ(sink->heard.size(), 2u);
    EXPECT_EQ(persist->HandsOffStorage(), S_OK);

    std::vector<std::pair<IAdviseSink *, std::uint32_t>> sinks;
    ASSERT_EQ(ole->EnumAdvise(sinks), S_OK);
    ASSERT_EQ(sinks.size(), 1u);
    EXPECT_EQ(sinks[0].first, sink.get());
    EXPECT_EQ(sinks[0].second, cookie);
    sinks[0].first->Release();
    EXPECT_EQ(ole->Unadvise(cookie + 7), OLE_E_NOCONNECTION);
    ASSERT_EQ(ole->Close(), S_OK);
    EXPECT_EQ(sink->heard.back(), "close");
    EXPECT_EQ(ole->Unadvise(cookie), S_OK);
    ASSERT_EQ(ole->Close(), S_OK);
    EXPECT_EQ(sink->heard.size(), 3u);
}

TEST(ControlStorage, StoragesWithoutASoundStreamAreRefused)
{
    ControlContainer c;
    ASSERT_EQ(c.put(u"UserAgent", std::u16string(u"kept")).result, S_OK);
    auto persist = c.as<IPersistStorage>(IID_IPersistStorage);
    ComPtr<IStorage> storage;
    CreateMemoryStorage(storage.put());
    // No stream of that name.
    EXPECT_EQ(persist->Load(storage.get()), STG_E_FILENOTFOUND);

    // A stream with another header, and one cut after the header.
    ControlContainer source;
    const std::string good = saved(source);
    for (const std::string &bytes : {std::string("\x22\x43\x34\x12", 4) + good.substr(4), good.substr(0, 20)}) {
        ComPtr<IStream> stream;
        ASSERT_EQ(storage->CreateStream(Name, 0x1011, stream.put()), S_OK);
        ASSERT_EQ(stream->Write(bytes.data(), ULONG(bytes.size()), nullptr), S_OK);
        stream.reset();
        EXPECT_EQ(persist->Load(storage.get()), E_UNEXPECTED);
        EXPECT_EQ(c.text(u"UserAgent"), "kept");
    }
    // The stream must not be held open by anyone else either.
    ComPtr<IStream> holding;
    ASSERT_EQ(storage->OpenStream(Name, 0x10, holding.put()), S_OK);
    EXPECT_EQ(persist->Load(storage.get()), STG_E_ACCESSDENIED);
    EXPECT_EQ(persist->Save(storage.get(), true), STG_E_ACCESSDENIED);

    EXPECT_EQ(persist->Load(static_cast<IStorage *>(nullptr)), E_POINTER);
    EXPECT_EQ(persist->InitNew(static_cast<IStorage *>(nullptr)), E_POINTER);
    EXPECT_EQ(persist->InitNew(storage.get()), S_OK);
    CLSID clsid;
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, morvel::webpull::CLSID_HTTP);
}

} // namespace
