#include "kit/white_space.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace qel::kit {

namespace {

bool is_space(UChar32 c) noexcept { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

}  // namespace

std::string_view trim_white_space(std::string_view utf8) noexcept {
    const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const std::int32_t n = static_cast<std::int32_t>(utf8.size());
    std::int32_t begin = 0;
    while (begin < n) {
        std::int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, n, c);
        if (!is_space(c)) break;
        begin = next;
    }
    std::int32_t end = n;
    while (end > begin) {
        std::int32_t prev = end;
        UChar32 c;
        U8_PREV(s, begin, prev, c);
        if (!is_space(c)) break;
        end = prev;
    }
    return utf8.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace qel::kit
