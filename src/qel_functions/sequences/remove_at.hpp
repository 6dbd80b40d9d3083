#pragma once
// Removing elements by position (plain functions behind `remove_at`).
#include <cstdint>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::sequences {

// The positions an index list names, in its order: integers of any width read as signed 64-bit
// numbers and taken as unsigned (a negative index becomes a position beyond any array); a
// number outside the signed range fails with the unwrap text, a value that is no integer with
// the operation's own text.
std::vector<std::uint64_t> remove_at_positions(const layout_types::Array_& indexes);

// The elements whose positions are not listed, in order.
layout_types::Array_ remove_at(const layout_types::Array_& a, std::vector<std::uint64_t> positions);

}  // namespace qel::qel_functions::sequences
