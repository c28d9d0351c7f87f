// A stream over a growing block of memory.
#include "com_interfaces.h"
#include "byte_stream.h"

namespace morvel::com {

namespace {

class MemoryStream final : public ByteStream {
public:
    explicit MemoryStream(std::string_view bytes) : ByteStream(data_, STGM_READWRITE), data_(bytes) {}

private:
    std::string data_;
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
