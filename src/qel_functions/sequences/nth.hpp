#pragma once
// Reading one element by position (plain functions behind the `nth` and `first` operations).
#include <cstdint>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::sequences {

// The element at n (a negative n counts from the end); outside the array the call fails with
// "index out of bounds". Array1 and Array2 stop walking at the element.
layout_types::Any0_ nth(const layout_types::Array_& a, std::int64_t n);
// The code point at n as a one-code-point string.
layout_types::String_ nth(const layout_types::String_& s, std::int64_t n);
// The byte at n as a one-byte short byte string.
layout_types::BytesShort_ nth(const layout_types::Bytes_& b, std::int64_t n);

}  // namespace qel::qel_functions::sequences
