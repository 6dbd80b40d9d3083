#pragma once
// `to_set` on any value, decided by the value's kind: a set unchanged; an array's distinct
// elements under semantic equality, in order of first occurrence; a text's distinct grapheme
// clusters. Any other value panics "Could not convert Any to Set: " and its debugging form.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::conversions {

layout_types::Set_ to_set(const layout_types::Any0_& value);

}  // namespace qel::qel_functions::conversions
