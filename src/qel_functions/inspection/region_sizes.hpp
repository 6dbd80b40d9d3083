#pragma once
// Sizing values that lie end to end in a stretch of raw bytes, never reading past its end.
#include <cstddef>
#include <string>
#include <variant>

#include "layout_types/layout_handle.hpp"

namespace qel::qel_functions::inspection {

// The value fits: its whole size.
struct Complete { std::size_t size; };
// The value runs past the end: the bytes known to be needed (its whole size when the length
// fields were all present; else as far as the bytes present tell).
struct Cut { std::size_t expected_size; };

// The size of the value starting at the front of `bytes`, or the sizer's failure text for a byte
// that starts no layout (or a layout of undefined size).
std::variant<Complete, Cut, std::string> size_within(layout_types::ValueBytes bytes);

}  // namespace qel::qel_functions::inspection
