#pragma once
// Replacing a half-open range of units by a replacement (plain functions behind
// `replace_range`).
#include <cstdint>
#include <utility>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::sequences {

// The half-open range [start, end) within `length` units: a negative bound counts from the end
// (once); start is clamped to 0..length; an end below 0 becomes start, else it is clamped to the
// length and raised to start, so an inverted range inserts at start.
std::pair<std::uint64_t, std::uint64_t> range_bounds(std::int64_t start, std::int64_t end, std::uint64_t length);

layout_types::Array_ replace_range(const layout_types::Array_& a, std::int64_t start, std::int64_t end,
                                   const layout_types::Array_& replacement);
layout_types::String_ replace_range(const layout_types::String_& s, std::int64_t start, std::int64_t end,
                                    const layout_types::String_& replacement);
layout_types::Bytes_ replace_range(const layout_types::Bytes_& b, std::int64_t start, std::int64_t end,
                                   const layout_types::Bytes_& replacement);

}  // namespace qel::qel_functions::sequences
