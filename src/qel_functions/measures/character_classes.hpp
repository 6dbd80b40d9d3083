#pragma once
// Whether every character of a text is of a class, tested per code point.
#include <cstdint>
#include <string_view>

#include <unicode/utf8.h>

namespace qel::qel_functions::measures {

// Whether the test holds for every code point of the text; an ill-formed sequence reaches the test
// as a negative value, which no character class holds.
template <class Test>
bool every_code_point(std::string_view text, Test&& test) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto n = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < n;) {
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (!test(c)) return false;
    }
    return true;
}


// General categories Nd, Nl and No; the empty text answers true.
bool all_numeric(std::string_view text);
// The Alphabetic property; the empty text answers true.
bool all_alphabetic(std::string_view text);

}  // namespace qel::qel_functions::measures
