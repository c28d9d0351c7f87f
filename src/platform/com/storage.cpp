// Storages: named streams in memory or in a storage file.
//
// Storage file layout (numbers are little-endian 32-bit):
//   the 8 bytes "MRVSTG01"
//   the number of streams (at most MaxStreams)
//   for each stream: the length of its name in UTF-16 units (1 to 31), the
//   name as UTF-16LE, the length of its bytes, the bytes
// and nothing after the last stream. A load checks every count against the
// bytes left and the limits, refuses duplicate and invalid names, and
// gives STG_E_INVALIDHEADER for another file and STG_E_DOCFILECORRUPT for a
// damaged or forged one.
//
// A storage file is read whole when opened; its streams live in memory and
// the file is rewritten atomically by Commit and when the storage and its
// last stream have gone, if anything changed.
#include "atomic_save.h"
#include "byte_stream.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <vector>

namespace morvel::com {

namespace {

constexpr char Magic[8] = {'M', 'R', 'V', 'S', 'T', 'G', '0', '1'};
constexpr std::uint32_t MaxStreams = 4096;
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
constexpr std::size_t MaxNameUnits = 31;
constexpr std::uint32_t AccessBits = 0x3;
constexpr std::uint32_t ShareBits = 0x70;

bool validName(const std::u16string &name)
{
    if (name.empty() || name.size() > MaxNameUnits)
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return c == u'/' || c == u'\\' || c == u':' || c == u'!' || c == 0; });
}

bool canRead(std::uint32_t access)
{
    return access == STGM_READ || access == STGM_READWRITE;
}

bool canWrite(std::uint32_t access)
{
    return access == STGM_WRITE || access == STGM_READWRITE;
}

void putLe32(QByteArray &out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

struct Element {
    std::u16string name;
    std::string bytes;
    bool open = false;
};

class Storage;

// A stream of a storage: its element's bytes, opened by one at a time. It
// holds its storage, so the storage's file is written after the last stream
// is done with.
class StorageStream final : public ByteStream {
public:
    StorageStream(Storage *owner, std::shared_ptr<Element> element, std::uint32_t access);
    ~StorageStream() override;

protected:
    void Changed() override;

private:
    Storage *owner_;
    std::shared_ptr<Element> element_;
};

class Storage final : public SimpleObject<IStorage> {
public:
    Storage(std::uint32_t access, QString path) : SimpleObject(IID_IStorage), access_(access), path_(std::move(path)) {}
    ~Storage() override
    {
        if (changed_)
            write(); // as a file closes: nobody is left to hear of a failure
    }

    HRESULT CreateStream(const std::u16string &name, std::uint32_t mode, IStream **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        HRESULT h = checkMode(name, mode, true);
        if (Failed(h))
            return h;
        if (!canWrite(access_))
            return STG_E_ACCESSDENIED;
        std::shared_ptr<Element> element = find(name);
        if (element && !(mode & STGM_CREATE))
            return STG_E_FILEALREADYEXISTS;
        if (element && element->open)
            return STG_E_ACCESSDENIED;
        if (!element) {
            element = std::make_shared<Element>();
            element->name = name;
            elements_.push_back(element);
        }
        element->bytes.clear();
        changed_ = true;
        *out = new StorageStream(this, element, mode & AccessBits);
        return S_OK;
    }

    HRESULT OpenStream(const std::u16string &name, std::uint32_t mode, IStream **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        HRESULT h = checkMode(name, mode, false);
        if (Failed(h))
            return h;
        const std::uint32_t access = mode & AccessBits;
        if ((canRead(access) && !canRead(access_)) || (canWrite(access) && !canWrite(access_)))
            return STG_E_ACCESSDENIED;
        std::shared_ptr<Element> element = find(name);
        if (!element)
            return STG_E_FILENOTFOUND;
        if (element->open)
            return STG_E_ACCESSDENIED;
        *out = new StorageStream(this, element, access);
        return S_OK;
    }

    HRESULT EnumElements(std::vector<std::u16string> &names) override
    {
        names.clear();
        for (const auto &e : elements_)
            names.push_back(e->name);
        return S_OK;
    }

    HRESULT Commit() override
    {
        if (!changed_)
            return S_OK;
        const HRESULT h = write();
        if (Succeeded(h))
            changed_ = false;
        return h;
    }

    void setChanged() { changed_ = true; }

    // The file's bytes into streams; nothing is kept unless all is sound.
    HRESULT parse(const QByteArray &file)
    {
        if (file.size() < qsizetype(sizeof Magic) + 4 || !file.startsWith(QByteArray(Magic, sizeof Magic)))
            return STG_E_INVALIDHEADER;
        qsizetype pos = sizeof Magic;
        auto number = [&](std::uint32_t &value) {
            if (file.size() - pos < 4)
                return false;
            value = 0;
            for (int i = 0; i < 4; ++i)
                value |= std::uint32_t(std::uint8_t(file[pos + i])) << (8 * i);
            pos += 4;
            return true;
        };
        std::uint32_t count = 0;
        if (!number(count) || count > MaxStreams)
            return STG_E_DOCFILECORRUPT;
        std::vector<std::shared_ptr<Element>> read;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t units = 0, size = 0;
            if (!number(units) || units == 0 || units > MaxNameUnits || file.size() - pos < qsizetype(units) * 2)
                return STG_E_DOCFILECORRUPT;
            auto element = std::make_shared<Element>();
            for (std::uint32_t u = 0; u < units; ++u, pos += 2)
                element->name += char16_t(std::uint8_t(file[pos]) | (std::uint8_t(file[pos + 1]) << 8));
            if (!validName(element->name))
                return STG_E_DOCFILECORRUPT;
            for (const auto &other : read)
                if (other->name == element->name)
                    return STG_E_DOCFILECORRUPT;
            if (!number(size) || file.size() - pos < qsizetype(size))
                return STG_E_DOCFILECORRUPT;
            element->bytes.assign(file.constData() + pos, size);
            pos += size;
            read.push_back(std::move(element));
        }
        if (pos != file.size())
            return STG_E_DOCFILECORRUPT;
        elements_ = std::move(read);
        return S_OK;
    }

    HRESULT write() const
    {
        if (path_.isEmpty())
            return S_OK;
        QByteArray out(Magic, sizeof Magic);
        putLe32(out, std::uint32_t(elements_.size()));
        for (const auto &e : elements_) {
            putLe32(out, std::uint32_t(e->name.size()));
            for (char16_t c : e->name) {
                out.append(char(c & 0xFF));
                out.append(char(c >> 8));
            }
            putLe32(out, std::uint32_t(e->bytes.size()));
            out.append(e->bytes.data(), qsizetype(e->bytes.size()));
        }
        return saveAtomically(path_, out) ? S_OK : STG_E_WRITEFAULT;
    }

private:
    static HRESULT checkMode(const std::u16string &name, std::uint32_t mode, bool creating)
    {
        if (!validName(name))
            return STG_E_INVALIDNAME;
        if ((mode & ~(AccessBits | ShareBits | STGM_CREATE)) || (mode & AccessBits) == AccessBits)
            return STG_E_INVALIDFLAG;
        // Streams of a storage are never shared.
        if ((mode & ShareBits) != STGM_SHARE_EXCLUSIVE)
            return STG_E_INVALIDFLAG;
        if (!creating && (mode & STGM_CREATE))
            return STG_E_INVALIDFLAG;
        return S_OK;
    }

    std::shared_ptr<Element> find(const std::u16string &name) const
    {
        for (const auto &e : elements_)
            if (e->name == name)
                return e;
        return nullptr;
    }

    std::uint32_t access_;
    QString path_;
    std::vector<std::shared_ptr<Element>> elements_;
    bool changed_ = false;
};

StorageStream::StorageStream(Storage *owner, std::shared_ptr<Element> element, std::uint32_t access)
    : ByteStream(element->bytes, access), owner_(owner), element_(std::move(element))
{
    element_->open = true;
    owner_->AddRef();
}

StorageStream::~StorageStream()
{
    element_->open = false;
    owner_->Release();
}

void StorageStream::Changed()
{
    owner_->setChanged();
}

QString localPath(const std::string &path)
{
    return QString::fromUtf8(path.data(), qsizetype(path.size()));
}

// The new storage to the caller when it was set up, else gone again.
HRESULT handOver(Storage *storage, HRESULT setUp, IStorage **out)
{
    if (Failed(setUp)) {
        storage->Release();
        return setUp;
    }
    *out = storage;
    return S_OK;
}

} // namespace

HRESULT CreateMemoryStorage(IStorage **out)
{
    if (!out)
        return E_POINTER;
    *out = new Storage(STGM_READWRITE, {});
    return S_OK;
}

HRESULT CreateStorageFile(const std::string &path, std::uint32_t mode, IStorage **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const std::uint32_t access = mode & AccessBits;
    if ((mode & ~(AccessBits | ShareBits | STGM_CREATE)) || !canWrite(access) || access == AccessBits)
        return STG_E_INVALIDFLAG;
    const QString file = localPath(path);
    if (file.isEmpty())
        return STG_E_INVALIDNAME;
    if (QFileInfo::exists(file) && !(mode & STGM_CREATE))
        return STG_E_FILEALREADYEXISTS;
    auto *storage = new Storage(access, file);
    // The file exists, empty, from the start.
    return handOver(storage, storage->write(), out);
}

HRESULT OpenStorageFile(const std::string &path, std::uint32_t mode, IStorage **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const std::uint32_t access = mode & AccessBits;
    if ((mode & ~(AccessBits | ShareBits)) || access == AccessBits)
        return STG_E_INVALIDFLAG;
    QFile file(localPath(path));
    if (!file.exists())
        return STG_E_FILENOTFOUND;
    if (!file.open(QIODevice::ReadOnly))
        return STG_E_ACCESSDENIED;
    if (file.size() > MaxFileBytes)
        return STG_E_DOCFILECORRUPT;
    const QByteArray bytes = file.readAll();
    auto *storage = new Storage(access, file.fileName());
    return handOver(storage, storage->parse(bytes), out);
}

} // namespace morvel::com
