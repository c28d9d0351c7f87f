// A stream over a growing block of memory.
#include "com_interfaces.h"
#include "simple_object.h"

#include <cstring>

namespace morvel::com {

namespace {

class MemoryStream final : public SimpleObject<IStream> {
public:
    explicit MemoryStream(std::string_view bytes) : SimpleObject(IID_IStream), data_(bytes) {}

    HRESULT Read(void *buffer, ULONG size, ULONG *read) override
    {
        if (!buffer && size)
            return E_POINTER;
        const std::size_t left = pos_ < data_.size() ? data_.size() - pos_ : 0;
        const std::size_t n = size < left ? size : left;
        if (n)
            std::memcpy(buffer, data_.data() + pos_, n);
        pos_ += n;
        if (read)
            *read = ULONG(n);
        return n == size ? S_OK : S_FALSE;
    }
    HRESULT Write(const void *buffer, ULONG size, ULONG *written) override
    {
        if (!buffer && size)
            return E_POINTER;
        if (pos_ + size > data_.size())
            data_.resize(pos_ + size);
        if (size)
            std::memcpy(data_.data() + pos_, buffer, size);
        pos_ += size;
        if (written)
            *written = size;
        return S_OK;
    }
    HRESULT Seek(std::int64_t move, StreamSeek origin, std::uint64_t *position) override
    {
        std::int64_t base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? std::int64_t(pos_) : std::int64_t(data_.size());
        if (base + move < 0)
            return STG_E_INVALIDFUNCTION;
        pos_ = std::size_t(base + move);
        if (position)
            *position = pos_;
        return S_OK;
    }
    HRESULT Stat(std::uint64_t *size) override
    {
        if (!size)
            return E_POINTER;
        *size = data_.size();
        return S_OK;
    }

private:
    std::string data_;
    std::size_t pos_ = 0;
};

} // namespace

HRESULT CreateMemoryStream(std::string_view bytes, IStream **out)
{
    if (!out)
        return E_POINTER;
    *out = new MemoryStream(bytes);
    return S_OK;
}

std::string streamBytes(IStream *stream)
{
    std::string bytes;
    std::uint64_t size = 0, was = 0;
    if (!stream || Failed(stream->Seek(0, STREAM_SEEK_CUR, &was)) || Failed(stream->Stat(&size)))
        return bytes;
    bytes.resize(size);
    ULONG read = 0;
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    stream->Read(bytes.data(), ULONG(size), &read);
    bytes.resize(read);
    stream->Seek(std::int64_t(was), STREAM_SEEK_SET, nullptr);
    return bytes;
}

} // namespace morvel::com
