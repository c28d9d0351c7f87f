// Reading, writing and seeking over bytes held in memory, with an access
// mode: the stream over memory, the streams of a storage and the stream over
// a file all keep their bytes this way and differ in where they come from
// and where they go.
#pragma once

#include "com_interfaces.h"
#include "simple_object.h"

#include <cstring>
#include <string>

namespace morvel::com {

class ByteStream : public SimpleObject<IStream> {
public:
    // access: STGM_READ, STGM_WRITE or STGM_READWRITE.
    ByteStream(std::string &bytes, std::uint32_t access) : SimpleObject(IID_IStream), bytes_(bytes), access_(access) {}

    HRESULT Read(void *buffer, ULONG size, ULONG *read) override
    {
        if (read)
            *read = 0;
        if (!buffer && size)
            return E_POINTER;
        if (access_ == STGM_WRITE)
            return STG_E_ACCESSDENIED;
        const std::size_t left = pos_ < bytes_.size() ? bytes_.size() - pos_ : 0;
        const std::size_t n = size < left ? size : left;
        if (n)
            std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        if (read)
            *read = ULONG(n);
        return n == size ? S_OK : S_FALSE;
    }
    HRESULT Write(const void *buffer, ULONG size, ULONG *written) override
    {
        if (written)
            *written = 0;
        if (!buffer && size)
            return E_POINTER;
        if (access_ == STGM_READ)
            return STG_E_ACCESSDENIED;
        if (pos_ + size > bytes_.size())
            bytes_.resize(pos_ + size);
        if (size)
            std::memcpy(bytes_.data() + pos_, buffer, size);
        pos_ += size;
        if (written)
            *written = size;
        Changed();
        return S_OK;
    }
    HRESULT Seek(std::int64_t move, StreamSeek origin, std::uint64_t *position) override
    {
        const std::int64_t base = origin == STREAM_SEEK_SET ? 0
                                  : origin == STREAM_SEEK_CUR ? std::int64_t(pos_)
                                                              : std::int64_t(bytes_.size());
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
        *size = bytes_.size();
        return S_OK;
    }
    HRESULT Commit() override { return S_OK; }

protected:
    // After every write.
    virtual void Changed() {}
    std::uint32_t access() const { return access_; }

private:
    std::string &bytes_;
    std::uint32_t access_;
    std::size_t pos_ = 0;
};

} // namespace morvel::com
