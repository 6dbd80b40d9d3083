#pragma once
// What the readers of a slice value trust beyond sizes, checked for bytes from outside.
#include <optional>
#include <string>

#include "layout_types/layout_handle.hpp"

namespace qel::layout_types {

// `inner` is the value after a slice's two header bytes, its size already checked. The refusal
// text unless it is an array of exactly three elements (the bounds); the elements themselves are
// checked by the walk that called this.
std::optional<std::string> slice_bounds_refusal(ValueBytes inner);

}  // namespace qel::layout_types
