#pragma once
// A number of a layout held inline (a header byte and the number's little-endian bytes) as a
// universal handle: the handle keeps the whole encoding, so nothing is written anywhere.
#include <cstdint>
#include <cstring>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

template <class T>
Any0_ inline_number(std::uint8_t header, T value) {
    std::uint8_t bytes[1 + sizeof(T)] = {header};
    std::memcpy(bytes + 1, &value, sizeof(T));
    return qel_value_from_pointer_no_copy(bytes);
}

inline Any0_ uint64_value(std::uint64_t v) { return inline_number<std::uint64_t>(14, v); }
inline Any0_ int64_value(std::int64_t v) { return inline_number<std::int64_t>(11, v); }

}  // namespace qel::layout_types
