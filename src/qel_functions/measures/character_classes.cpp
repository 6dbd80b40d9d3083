#include "qel_functions/measures/character_classes.hpp"

#include <unicode/uchar.h>

namespace qel::qel_functions::measures {

bool all_numeric(std::string_view text) {
    return every_code_point(text, [](UChar32 c) {
        if (c < 0x80) return c >= '0' && c <= '9';
        const auto type = u_charType(c);
        return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    });
}

bool all_alphabetic(std::string_view text) {
    return every_code_point(text, [](UChar32 c) {
        if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return static_cast<bool>(u_hasBinaryProperty(c, UCHAR_ALPHABETIC));
    });
}

}  // namespace qel::qel_functions::measures
