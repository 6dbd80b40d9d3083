#pragma once
// Slice values applied to other values: the arrays, byte strings and strings, with the
// interpreter's slicing rules.
#include <cstdint>
#include <expected>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// The value sliced: an array of the selected elements (Array1 or Array2 by size), a byte string
// of the selected bytes or a string of the selected code points (each in its smallest form), all
// in selection order. Any other kind gives "Slicing is not supported for container value: " and
// the value's debug form; an error of the slice's positions is returned unchanged.
std::expected<Any0_, std::string> slice_value(const Any0_& value, const PySlice_& slice);

// The number of Unicode code points of the text, whichever form holds it.
std::uint64_t string_code_point_count(const String_& text);

}  // namespace qel::layout_types
