// add: the sum of two numbers, or two texts, byte strings or arrays joined.
// The typed methods of each kind pair come first, so that method selection tries them before
// the (any, any) method, which the value classes' operators and the evaluator call directly.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/numbers/arithmetic.hpp"
#include "qel_functions/sequences/concat_two.hpp"
#include "qel_functions/sequences/repeat_sequence.hpp"

namespace {
namespace num = qel::qel_functions::numbers;
namespace seq = qel::qel_functions::sequences;
constexpr auto kOp = num::Arithmetic::Add;
}  // namespace

QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 8490dfa1cf49c86c0419, Int_, (Int_, data_flow_arg), (Int_, n2)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 59720b7c3c91718bd476, Float64_, (Float64_, data_flow_arg), (Float64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, a01ac6b9299b2a955e04, Float64_, (Float64_, data_flow_arg), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 918a8e7fc1f3d5184a80, Float64_, (Int_, data_flow_arg), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 62ac3ecfadb3130d6e62, Decimal_, (Decimal_, data_flow_arg), (Int_, n2)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 85090a8917296e6a8159, Decimal_, (Int_, data_flow_arg), (Decimal_, n2)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 0e5184d6d1695a9b9934, Int_, (Bool_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 1d19a31e3d3421abbfd1, Int_, (Bool_, x), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, ee321b70ff6fdbbc04d8, Int_, (Int_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 552edeacadfb9b2d612c, Float64_, (Bool_, x), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, d74c7690459835666c4d, Float64_, (Float64_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, d4166c8dccb21b6a3309, Array_, (Array_, v1), (Array_, v2)) {
    return seq::concat_two(v1, v2);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 4321343fd02784085fa7, String_, (String_, lhs), (String_, rhs)) {
    return seq::concat_two(lhs, rhs);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 46c21bf9aa3608716a81, Bytes_, (Bytes_, lhs), (Bytes_, rhs)) {
    return seq::concat_two(lhs, rhs);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 6c04db478dccf8d0a178, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, f83a95911262ab58747e, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (Float64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 2bbf462d8951232df834, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (Int_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 8eac0e53bae1a4ac767a, ComplexFloat64_, (Float64_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 50ab90d2e3b3435f81fb, ComplexFloat64_, (Int_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, 513a51409ba768a6ac71, SymbolicExpression_, (SymbolicExpression_, lhs), (Any0_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, fdde62d858d9b3325432, SymbolicExpression_, (Any0_, lhs), (SymbolicExpression_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, b791349a06024fd20c3a, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return num::arithmetic(kOp, lhs, rhs);
}
