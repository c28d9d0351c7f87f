// The control's text value.
#include "inline_string.h"

#include <cstring>

namespace morvel::webpull {

InlineString &InlineString::operator=(const InlineString &other)
{
    if (this != &other)
        assign(other.view());
    return *this;
}

// Text of up to InlineCapacity bytes lives in inline_ and frees any heap block; longer text gets a
// new block of size + 1. Either way the copy ends with a NUL, so data() serves as a C string.
void InlineString::assign(std::string_view text)
{
    if (text.size() <= InlineCapacity) {
        // Copy first: text may point into this value.
        char copy[InlineCapacity + 1];
        std::memcpy(copy, text.data(), text.size());
        heap_.reset();
        std::memcpy(inline_, copy, text.size());
        inline_[text.size()] = '\0';
    } else {
        // The new block is filled before heap_ is replaced, so text pointing into the old block is
        // still valid while it is read.
        auto block = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(block.get(), text.data(), text.size());
        block[text.size()] = '\0';
        heap_ = std::move(block);
        inline_[0] = '\0';
    }
    size_ = text.size();
}

void InlineString::clear()
{
    heap_.reset();
    inline_[0] = '\0';
    size_ = 0;
}

InlineString InlineString::fromWide(std::u16string_view wide)
{
    std::string bytes(wide.size(), '\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
        bytes[i] = wide[i] > 0xff ? '?' : char(wide[i]);
    return InlineString(bytes);
}

std::u16string InlineString::toWide(std::string_view bytes)
{
    std::u16string wide(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        wide[i] = char16_t(static_cast<unsigned char>(bytes[i]));
    return wide;
}

} // namespace morvel::webpull
