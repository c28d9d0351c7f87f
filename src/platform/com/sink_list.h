// The sinks connected to an object, each under its cookie: a counter that
// starts at 1, never a pointer. Used by connection points and advise holders.
#pragma once

#include "com_base.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace morvel::com {

template <class Sink>
class SinkList {
public:
    // The new sink's cookie.
    std::uint32_t add(ComPtr<Sink> sink)
    {
        const std::uint32_t cookie = next_++;
        sinks_.emplace_back(cookie, std::move(sink));
        return cookie;
    }
    // False for a cookie never given out or already removed.
    bool remove(std::uint32_t cookie)
    {
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
            if (it->first == cookie) {
                ComPtr<Sink> gone = std::move(it->second); // released after the list is consistent
                sinks_.erase(it);
                return true;
            }
        }
        return false;
    }
    // Pairs of sink and cookie, each sink add-referenced for the caller.
    void enumerate(std::vector<std::pair<Sink *, std::uint32_t>> &out) const
    {
        out.clear();
        for (const auto &[cookie, sink] : sinks_) {
            sink->AddRef();
            out.emplace_back(sink.get(), cookie);
        }
    }
    // The sinks held for the caller: one may leave while it is told.
    std::vector<ComPtr<Sink>> held() const
    {
        std::vector<ComPtr<Sink>> out;
        for (const auto &entry : sinks_)
            out.push_back(entry.second);
        return out;
    }
    void clear() { sinks_.clear(); }

private:
    std::uint32_t next_ = 1;
    std::vector<std::pair<std::uint32_t, ComPtr<Sink>>> sinks_;
};

} // namespace morvel::com
