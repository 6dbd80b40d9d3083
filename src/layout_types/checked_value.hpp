#pragma once
// The value of one layout from bytes handed in from outside: the check behind every class's
// `from_bytes`, kept free of the binding layer so that the fuzz target can drive it directly.
#include <expected>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// The bytes must begin with the layout's own header and hold one value that
// `checked_nested_sizes` accepts. An inline layout takes its first N bytes into the handle; a
// layout held elsewhere is copied whole onto the calling thread's shelf (bytes after the value
// are copied along and never read). The refusal is the error text.
std::expected<Any0_, std::string> checked_value_of_layout(Any0Variant layout, ValueBytes bytes);

}  // namespace qel::layout_types
