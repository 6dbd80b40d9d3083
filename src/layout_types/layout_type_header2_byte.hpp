#pragma once
// Layout type objects for layouts with a two-byte header: 47, 1, the family byte and the
// sub-code. The handle `LayoutTypeHeader2Byte_` (generated, with its operations in
// members/LayoutTypeHeader2Byte_.inc) holds the four bytes inline.
#include "layout_types/any0.hpp"

namespace qel::layout_types {

// The text of a refused pair, as the Python constructor raises it ("... [70, 23]").
std::string invalid_type_code_2byte_text(std::uint8_t family, std::uint8_t sub);

}  // namespace qel::layout_types
