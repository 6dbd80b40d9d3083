#pragma once
// The arithmetic family over two values of any kind: what the (any, any) methods of add,
// subtract, multiply, divide_by, floor_div, modulo and power compute, and what the Python
// operators of the value classes call directly.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::numbers {

enum class Arithmetic { Add, Subtract, Multiply, DivideBy, FloorDiv, Modulo, Power };

// Int, Float64, Bool and ComplexFloat64 operands with each other (Ints narrowed to signed 64
// bits, sums and products wrapping); a lazy operand is evaluated first; a symbolic operand
// builds the expression node; any other
// pair (a Decimal, a Float32, ...) panics with the operation's not-implemented text.
layout_types::Any0_ arithmetic(Arithmetic op, const layout_types::Any0_& lhs, const layout_types::Any0_& rhs);

}  // namespace qel::qel_functions::numbers
