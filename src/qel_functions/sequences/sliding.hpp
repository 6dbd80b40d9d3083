#pragma once
// Sliding windows over an array (the function behind the `sliding` operation).
#include <cstdint>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::sequences {

// Windows of `window` elements, each starting `step` elements after the previous one, as an
// array of arrays; the last overlapping window may be shorter. Sizes below 1 fail the call with
// "`sliding` requires positive window and step sizes.".
layout_types::Array_ sliding(const layout_types::Array_& values, std::int64_t window, std::int64_t step);

}  // namespace qel::qel_functions::sequences
