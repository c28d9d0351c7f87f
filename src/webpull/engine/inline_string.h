// The control's text value: bytes with their length, up to 100 kept inline
// and longer text on the heap. Text converts to and from wide strings as
// ISO-8859-1, so every byte survives the trip unchanged.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace morvel::webpull {

class InlineString {
public:
    static constexpr std::size_t InlineCapacity = 100;

    InlineString() = default;
    InlineString(std::string_view text) { assign(text); }
    InlineString(const InlineString &other) { assign(other.view()); }
    InlineString &operator=(const InlineString &other);
    InlineString &operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }

    void assign(std::string_view text);
    void clear();

    const char *data() const { return heap_ ? heap_.get() : inline_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool onHeap() const { return heap_ != nullptr; }
    std::string_view view() const { return {data(), size_}; }
    std::string str() const { return std::string(view()); }

    // ISO-8859-1: a code unit above 255 becomes "?".
    static InlineString fromWide(std::u16string_view wide);
    std::u16string toWide() const { return toWide(view()); }
    static std::u16string toWide(std::string_view bytes);

    bool operator==(std::string_view text) const { return view() == text; }

private:
    char inline_[InlineCapacity + 1] = {};
    std::unique_ptr<char[]> heap_;
    std::size_t size_ = 0;
};

} // namespace morvel::webpull
