#pragma once
// Small values the text operations answer with.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::strings {

// Nil, held inline by the handle.
inline layout_types::Any0_ nil() {
    static constexpr std::uint8_t kNil[2] = {7, 0};
    return layout_types::qel_value_from_pointer_no_copy(kNil);
}

// An Int32, held inline by the handle.
inline layout_types::Any0_ int32_value(std::int32_t v) {
    std::uint8_t bytes[5] = {10};
    std::memcpy(bytes + 1, &v, 4);
    return layout_types::qel_value_from_pointer_no_copy(bytes);
}

// The byte length of the UTF-8 sequence that starts with `lead` (texts are checked UTF-8).
inline std::size_t utf8_sequence_length(unsigned char lead) noexcept {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

}  // namespace qel::qel_functions::strings
