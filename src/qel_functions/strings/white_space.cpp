#include "qel_functions/strings/white_space.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace qel::qel_functions::strings {

namespace {

bool is_space(UChar32 c) noexcept { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

// The code point starting at byte i (texts are checked UTF-8) and its length.
UChar32 decode_at(std::string_view t, std::size_t i, std::size_t& length) noexcept {
    const auto lead = static_cast<unsigned char>(t[i]);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + length > t.size()) return -1;
    UChar32 c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
    return c;
}

}  // namespace

std::string_view trim_start(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length;
        if (!is_space(decode_at(text, i, length))) break;
        i += length;
    }
    return text.substr(i);
}

std::string_view trim_end(std::string_view text) noexcept {
    std::size_t end = text.size();
    while (end > 0) {
        std::size_t start = end - 1;
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t length;
        if (!is_space(decode_at(text, start, length))) break;
        end = start;
    }
    return text.substr(0, end);
}

}  // namespace qel::qel_functions::strings
