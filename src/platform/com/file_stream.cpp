// A stream over a file. The file is read whole when the stream opens; a
// writable stream keeps its bytes in memory and rewrites the file
// atomically on Commit and when it goes, if anything was written, so a
// failed write never leaves a cut file.
#include "atomic_save.h"
#include "byte_stream.h"

#include <QFile>

namespace morvel::com {

namespace {

class FileStream final : public ByteStream {
public:
    FileStream(QString path, std::uint32_t access, QByteArray bytes)
        : ByteStream(data_, access), path_(std::move(path)), data_(bytes.toStdString())
    {
    }
    ~FileStream() override
    {
        if (changed_)
            Commit(); // as a file closes: nobody is left to hear of a failure
    }

    HRESULT Commit() override
    {
        if (access() == STGM_READ || !changed_)
            return S_OK;
        if (!saveAtomically(path_, QByteArray::fromStdString(data_)))
            return STG_E_WRITEFAULT;
        changed_ = false;
        return S_OK;
    }

    // A created stream exists, empty, from the start.
    HRESULT create()
    {
        changed_ = true;
        return Commit();
    }

protected:
    void Changed() override { changed_ = true; }

private:
    QString path_;
    std::string data_;
    bool changed_ = false;
};

} // namespace

HRESULT CreateFileStream(const std::string &path, std::uint32_t mode, IStream **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    const std::uint32_t access = mode & 0x3;
    // Sharing modes are taken as given: nothing here locks a file.
    if ((mode & ~(0x3u | 0x70u | STGM_CREATE)) || access == 0x3 || (access == STGM_READ && (mode & STGM_CREATE)))
        return STG_E_INVALIDFLAG;
    const QString name = QString::fromUtf8(path.data(), qsizetype(path.size()));
    if (name.isEmpty())
        return STG_E_INVALIDNAME;
    if (mode & STGM_CREATE) {
        auto *stream = new FileStream(name, access, {});
        const HRESULT h = stream->create();
        if (Failed(h)) {
            stream->Release();
            return h;
        }
        *out = stream;
        return S_OK;
    }
    QFile file(name);
    if (!file.exists())
        return STG_E_FILENOTFOUND;
    if (!file.open(QIODevice::ReadOnly))
        return STG_E_ACCESSDENIED;
    *out = new FileStream(name, access, file.readAll());
    return S_OK;
}

} // namespace morvel::com
