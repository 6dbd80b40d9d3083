#pragma once
// The arithmetic family: what the methods of add, subtract, multiply, divide_by, floor_div,
// modulo and power compute, and what the Python operators of the value classes call directly.
#include "layout_types/any0.hpp"
#include "qel_functions/numbers/typed_operands.hpp"

namespace qel::qel_functions::numbers {

enum class Arithmetic { Add, Subtract, Multiply, DivideBy, FloorDiv, Modulo, Power };

// The (any, any) methods: Int, Float64, Bool and ComplexFloat64 operands with each other (Ints
// narrowed to signed 64 bits, sums and products wrapping), the concatenation, repetition,
// difference and quotient of sequences and sets; a lazy operand is evaluated first; a symbolic
// operand builds the expression node; any other pair (a Decimal, a Float32, ...) panics with the
// operation's not-implemented text.
layout_types::Any0_ arithmetic(Arithmetic op, const layout_types::Any0_& lhs, const layout_types::Any0_& rhs);

// The expression node of `op` over the two operands, left first.
layout_types::SymbolicExpression_ symbolic_node(Arithmetic op, const layout_types::Any0_& lhs,
                                                const layout_types::Any0_& rhs);

// A Decimal with an Int on either side: the Int enters with its full value (no narrowing) and
// the decimal module computes; its failure panics with the operation's "Decimal ... with Int
// failed: " text and the quoted error.
layout_types::Decimal_ decimal_arithmetic(Arithmetic op, const layout_types::Decimal_& d, const layout_types::Int_& n);
layout_types::Decimal_ decimal_arithmetic(Arithmetic op, const layout_types::Int_& n, const layout_types::Decimal_& d);

// Element i of `lhs` minus element i of `rhs` for two arrays of equal length (Int - Int wraps to
// Int64; a Float64 on either side gives a Float64).
layout_types::Array_ array_difference(const layout_types::Array_& lhs, const layout_types::Array_& rhs);
// The elements of `lhs` that `rhs` does not contain, in stored order.
layout_types::Set_ set_difference(const layout_types::Set_& lhs, const layout_types::Set_& rhs);
// Every number of the array divided by `y`, each a Float64.
layout_types::Array_ array_quotient(const layout_types::Array_& v, double y);
// The double a Float64 holds.
double float64_of(const layout_types::Float64_& x);
// The Int divisor of an array: narrowed to signed 64 bits, then a double.
double narrowed_to_double(const layout_types::Int_& n);

// The typed methods of a kind pair compute what the (any, any) method computes for that pair.
template <class R, class A, class B>
R typed_arithmetic(Arithmetic op, const A& lhs, const B& rhs) {
    return as_result<R>(arithmetic(op, as_any(lhs), as_any(rhs)));
}

}  // namespace qel::qel_functions::numbers
