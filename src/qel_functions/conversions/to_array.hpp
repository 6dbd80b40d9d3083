#pragma once
// `to_array` on any value, decided by the value's kind: an array unchanged; a set's elements in
// stored order; a byte string's bytes as UInt8 values; a text's grapheme clusters as strings.
// Any other value panics "Could not convert Any to Array: " and its debugging form.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::conversions {

layout_types::Array_ to_array(const layout_types::Any0_& value);

}  // namespace qel::qel_functions::conversions
