#include "qel_functions/measures/character_classes.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace qel::qel_functions::measures {

namespace {

template <class Test>
bool all_code_points(std::string_view text, Test&& test) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto n = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < n;) {
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (!test(c)) return false;
    }
    return true;
}

}  // namespace

bool all_numeric(std::string_view text) {
    return all_code_points(text, [](UChar32 c) {
        if (c < 0x80) return c >= '0' && c <= '9';
        const auto type = u_charType(c);
        return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    });
}

bool all_alphabetic(std::string_view text) {
    return all_code_points(text, [](UChar32 c) {
        if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return static_cast<bool>(u_hasBinaryProperty(c, UCHAR_ALPHABETIC));
    });
}

}  // namespace qel::qel_functions::measures
