#pragma once
// The ordering comparisons less_than, greater_than, less_than_or_equal and greater_than_or_equal
// over two values of any kind: what their (any, any) methods answer and what the Python order
// comparisons of the value classes call directly.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::numbers {

enum class Ordering { LessThan, GreaterThan, LessThanOrEqual, GreaterThanOrEqual };

// Ints (read as signed 64 bits), Float64 (a NaN compares false), Int with Float64 in doubles,
// strings by their UTF-8 bytes and times by ticks under all four; Bools, dates, times of day and
// entities under less_than only. A lazy operand is evaluated first; an error value on either side
// answers false; any other pair panics with the operation's not-implemented text.
bool ordering(Ordering op, const layout_types::Any0_& lhs, const layout_types::Any0_& rhs);

}  // namespace qel::qel_functions::numbers
