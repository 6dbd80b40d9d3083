#pragma once
// The sort order of values: numbers across layouts by value, times, dates and strings. Every
// other pair has no order and stops the sort.
#include <compare>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// a against b. A pair without an order panics with the text of `not_comparable_text` over the
// two debugging forms; a NaN panics like an unwrapped empty optional.
std::strong_ordering compare_values_rs(const Any0_& a, const Any0_& b);

// The failure text of an unordered pair, from the debugging forms of a and b.
std::string not_comparable_text(std::string_view a_debug, std::string_view b_debug);

}  // namespace qel::layout_types
