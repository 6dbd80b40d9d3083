#pragma once
// Layout type objects for layouts with a one-byte header: 47, 0 and the header code. The handle
// `LayoutTypeHeader1Byte_` (generated, with its operations in members/LayoutTypeHeader1Byte_.inc)
// holds the three bytes inline.
#include "layout_types/any0.hpp"

namespace qel::layout_types {

// The text of a refused code, as the Python constructor raises it.
std::string invalid_type_code_1byte_text(std::uint8_t code);

}  // namespace qel::layout_types
