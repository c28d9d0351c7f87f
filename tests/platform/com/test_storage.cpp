// Storages with named streams (in memory and in a storage file), the access
// and creation modes they keep, forged storage files, and streams over files.
#include "com_interfaces.h"
#include "temp_folder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace morvel::com;
using morvel::test::TempFolder;

namespace {

constexpr std::uint32_t SaveMode = 0x1011; // create, write, exclusive
constexpr std::uint32_t LoadMode = 0x10;   // read, exclusive
const std::u16string Name = u"CONTROLSAVESTREAM";

std::string readAll(IStream *stream)
{
    std::string bytes(1024, '\0');
    ULONG read = 0;
    stream->Read(bytes.data(), ULONG(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
}

HRESULT write(IStream *stream, const std::string &bytes)
{
    ULONG written = 0;
    const HRESULT h = stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    return Succeeded(h) && written != bytes.size() ? E_FAIL : h;
}

std::string u8(const QString &path)
{
    return path.toStdString();
}

TEST(Storage, NamedStreamsKeepTheirModes)
{
    ComPtr<IStorage> storage;
    ASSERT_EQ(CreateMemoryStorage(storage.put()), S_OK);
    ComPtr<IStream> stream, again;
    ASSERT_EQ(storage->CreateStream(Name, SaveMode, stream.put()), S_OK);
    EXPECT_EQ(write(stream.get(), "settings"), S_OK);
    // Written only, and opened by one at a time.
    char byte = 0;
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(stream->Read(&byte, 1, nullptr), STG_E_ACCESSDENIED);
    EXPECT_EQ(storage->OpenStream(Name, LoadMode, again.put()), STG_E_ACCESSDENIED);
    EXPECT_EQ(storage->CreateStream(Name, SaveMode, again.put()), STG_E_ACCESSDENIED);
    stream.reset();

    ASSERT_EQ(storage->OpenStream(Name, LoadMode, stream.put()), S_OK);
    EXPECT_EQ(readAll(stream.get()), "settings");
    EXPECT_EQ(write(stream.get(), "x"), STG_E_ACCESSDENIED);
    stream.reset();

    struct Case {
        const char *what;
        std::u16string name;
        std::uint32_t mode;
        bool create;
        HRESULT expected;
    } cases[] = {
        {"missing stream", u"Other", LoadMode, false, STG_E_FILENOTFOUND},
        {"existing stream without create", Name, 0x11, true, STG_E_FILEALREADYEXISTS},
        {"open with create", Name, 0x1010, false, STG_E_INVALIDFLAG},
        {"stream not exclusive", Name, 0x0, false, STG_E_INVALIDFLAG},
        {"stream shared for reading", Name, 0x21, true, STG_E_INVALIDFLAG},
        {"access 3", Name, 0x13, false, STG_E_INVALIDFLAG},
        {"unknown mode bit", Name, 0x10010, false, STG_E_INVALIDFLAG},
        {"empty name", u"", LoadMode, false, STG_E_INVALIDNAME},
        {"name of 32 units", std::u16string(32, u'a'), SaveMode, true, STG_E_INVALIDNAME},
        {"name with a slash", u"a/b", SaveMode, true, STG_E_INVALIDNAME},
    };
    for (const Case &k : cases) {
        ComPtr<IStream> s;
        const HRESULT h = k.create ? storage->CreateStream(k.name, k.mode, s.put())
                                   : storage->OpenStream(k.name, k.mode, s.put());
        EXPECT_EQ(h, k.expected) << k.what;
        EXPECT_FALSE(s) << k.what;
    }

    // A name of 31 units is fine; creating over a stream starts it empty.
    ASSERT_EQ(storage->CreateStream(std::u16string(31, u'b'), 0x1012, stream.put()), S_OK);
    stream.reset();
    ASSERT_EQ(storage->CreateStream(Name, SaveMode, stream.put()), S_OK);
    stream.reset();
    ASSERT_EQ(storage->OpenStream(Name, LoadMode, stream.put()), S_OK);
    EXPECT_EQ(readAll(stream.get()), "");
    std::vector<std::u16string> names;
    ASSERT_EQ(storage->EnumElements(names), S_OK);
    EXPECT_EQ(names, (std::vector<std::u16string>{Name, std::u16string(31, u'b')}));
}

TEST(Storage, StorageFileRoundTripAndAccess)
{
    TempFolder dir;
    const std::string path = u8(dir.file("state.stg"));
    {
        ComPtr<IStorage> storage;
        ASSERT_EQ(CreateStorageFile(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, storage.put()), S_OK);
        EXPECT_TRUE(QFile::exists(dir.file("state.stg")));
        ComPtr<IStream> a, b;
        ASSERT_EQ(storage->CreateStream(Name, SaveMode, a.put()), S_OK);
        ASSERT_EQ(write(a.get(), std::string("\0\x01\xff" "bytes", 8)), S_OK);
        ASSERT_EQ(storage->CreateStream(u"Second \u00e9", SaveMode, b.put()), S_OK);
        ASSERT_EQ(write(b.get(), "two"), S_OK);
        EXPECT_EQ(storage->Commit(), S_OK);
    }
    ComPtr<IStorage> storage;
    EXPECT_EQ(CreateStorageFile(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, storage.put()), STG_E_FILEALREADYEXISTS);
    ASSERT_EQ(OpenStorageFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, storage.put()), S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(storage->OpenStream(Name, LoadMode, stream.put()), S_OK);
    EXPECT_EQ(readAll(stream.get()), std::string("\0\x01\xff" "bytes", 8));
    stream.reset();
    ASSERT_EQ(storage->OpenStream(u"Second \u00e9", LoadMode, stream.put()), S_OK);
    EXPECT_EQ(readAll(stream.get()), "two");
    stream.reset();
    // A storage opened for reading gives no stream to write.
    EXPECT_EQ(storage->CreateStream(u"New", SaveMode, stream.put()), STG_E_ACCESSDENIED);
    EXPECT_EQ(storage->OpenStream(Name, 0x12, stream.put()), STG_E_ACCESSDENIED);
    storage.reset();

    // Opened for writing, a change reaches the file when the storage and its
    // stream are released, without a commit.
    ASSERT_EQ(OpenStorageFile(path, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, storage.put()), S_OK);
    ASSERT_EQ(storage->CreateStream(u"Second \u00e9", SaveMode, stream.put()), S_OK);
    storage.reset();
    ASSERT_EQ(write(stream.get(), "changed"), S_OK);
    stream.reset();
    ASSERT_EQ(OpenStorageFile(path, STGM_READ | STGM_SHARE_EXCLUSIVE, storage.put()), S_OK);
    ASSERT_EQ(storage->OpenStream(u"Second \u00e9", LoadMode, stream.put()), S_OK);
    EXPECT_EQ(readAll(stream.get()), "changed");

    EXPECT_EQ(OpenStorageFile(u8(dir.file("none.stg")), STGM_READ | STGM_SHARE_EXCLUSIVE, storage.put()),
              STG_E_FILENOTFOUND);
    EXPECT_EQ(CreateStorageFile(u8(dir.file("ro.stg")), STGM_READ | STGM_SHARE_EXCLUSIVE, storage.put()),
              STG_E_INVALIDFLAG);
    EXPECT_EQ(CreateStorageFile(u8(dir.file("no/such/folder.stg")), STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                storage.put()),
              STG_E_WRITEFAULT);
}

std::string le32(std::uint32_t v)
{
    return std::string(reinterpret_cast<const char *>(&v), 4);
}

std::string utf16(const std::u16string &s)
{
    return std::string(reinterpret_cast<const char *>(s.data()), s.size() * 2);
}

std::string entry(const std::u16string &name, const std::string &bytes)
{
    return le32(std::uint32_t(name.size())) + utf16(name) + le32(std::uint32_t(bytes.size())) + bytes;
}

TEST(Storage, ForgedStorageFilesAreRefused)
{
    const std::string magic = "MRVSTG01";
    const std::string one = magic + le32(1) + entry(u"A", "abc");
    struct Case {
        const char *what;
        std::string bytes;
        HRESULT expected;
    } cases[] = {
        {"not a storage file", "hello, world", STG_E_INVALIDHEADER},
        {"empty file", "", STG_E_INVALIDHEADER},
        {"magic only", magic, STG_E_INVALIDHEADER},
        {"count of billions", magic + le32(0xFFFFFFFF) + entry(u"A", "abc"), STG_E_DOCFILECORRUPT},
        {"more streams than bytes", magic + le32(3) + entry(u"A", "abc"), STG_E_DOCFILECORRUPT},
        {"empty name", magic + le32(1) + le32(0) + le32(0), STG_E_DOCFILECORRUPT},
        {"name of 40 units", magic + le32(1) + entry(std::u16string(40, u'n'), ""), STG_E_DOCFILECORRUPT},
        {"name past the end", magic + le32(1) + le32(20) + "ab", STG_E_DOCFILECORRUPT},
        {"bytes past the end", magic + le32(1) + le32(1) + utf16(u"A") + le32(0xFFFFFFF0) + "abc", STG_E_DOCFILECORRUPT},
        {"name with a colon", magic + le32(1) + entry(u"a:b", ""), STG_E_DOCFILECORRUPT},
        {"duplicate names", magic + le32(2) + entry(u"A", "") + entry(u"A", "x"), STG_E_DOCFILECORRUPT},
        {"bytes after the last stream", one + "z", STG_E_DOCFILECORRUPT},
        {"cut short", one.substr(0, one.size() - 1), STG_E_DOCFILECORRUPT},
    };
    TempFolder dir;
    for (const Case &k : cases) {
        const QString file = dir.write("forged.stg", QByteArray::fromStdString(k.bytes));
        ComPtr<IStorage> storage;
        EXPECT_EQ(OpenStorageFile(u8(file), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, storage.put()), k.expected)
            << k.what;
        EXPECT_FALSE(storage) << k.what;
        EXPECT_EQ(dir.read("forged.stg").toStdString(), k.bytes) << k.what;
    }
    // The sound one next to them opens.
    const QString file = dir.write("sound.stg", QByteArray::fromStdString(one));
    ComPtr<IStorage> storage;
    ASSERT_EQ(OpenStorageFile(u8(file), STGM_READ | STGM_SHARE_EXCLUSIVE, storage.put()), S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(storage->OpenStream(u"A", LoadMode, stream.put()), S_OK);
    EXPECT_EQ(readAll(stream.get()), "abc");
}

TEST(FileStream, ReadsWritesAndRefusesWhatTheModeRefuses)
{
    TempFolder dir;
    const std::string path = u8(dir.file("page.bin"));
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateFileStream(path, STGM_WRITE | STGM_CREATE, stream.put()), S_OK);
    EXPECT_TRUE(dir.exists("page.bin"));
    ASSERT_EQ(write(stream.get(), "first part"), S_OK);
    char byte = 0;
    EXPECT_EQ(stream->Read(&byte, 1, nullptr), STG_E_ACCESSDENIED);
    ASSERT_EQ(stream->Commit(), S_OK);
    EXPECT_EQ(dir.read("page.bin"), "first part");
    stream.reset();

    ASSERT_EQ(CreateFileStream(path, STGM_READ, stream.put()), S_OK);
    EXPECT_EQ(readAll(stream.get()), "first part");
    EXPECT_EQ(write(stream.get(), "x"), STG_E_ACCESSDENIED);
    stream.reset();

    // Read-write without create changes the file in place, on release.
    ASSERT_EQ(CreateFileStream(path, STGM_READWRITE, stream.put()), S_OK);
    ASSERT_EQ(stream->Seek(6, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(write(stream.get(), "PART"), S_OK);
    stream.reset();
    EXPECT_EQ(dir.read("page.bin"), "first PART");

    EXPECT_EQ(CreateFileStream(u8(dir.file("none.bin")), STGM_READ, stream.put()), STG_E_FILENOTFOUND);
    EXPECT_EQ(CreateFileStream(u8(dir.file("none.bin")), STGM_READWRITE, stream.put()), STG_E_FILENOTFOUND);
    EXPECT_EQ(CreateFileStream(path, STGM_READ | STGM_CREATE, stream.put()), STG_E_INVALIDFLAG);
    EXPECT_EQ(CreateFileStream(u8(dir.file("no/folder.bin")), STGM_WRITE | STGM_CREATE, stream.put()),
              STG_E_WRITEFAULT);
    EXPECT_FALSE(dir.exists("none.bin"));
}

} // namespace
