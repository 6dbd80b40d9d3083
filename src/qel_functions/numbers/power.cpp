// power: the exponent rules differ from pair to pair (see arithmetic.cpp).
// The typed methods of each kind pair come first, so that method selection tries them before
// the (any, any) method, which the value classes' operators and the evaluator call directly.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/numbers/arithmetic.hpp"

namespace {
namespace num = qel::qel_functions::numbers;

constexpr auto kOp = num::Arithmetic::Power;
}  // namespace

QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, edb2cd0e0263a0b3d945, Any0_, (Int_, data_flow_arg), (Int_, n2)) {
    return num::typed_arithmetic<qel::layout_types::Any0_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, a09e30c58e7ac23bfd12, Float64_, (Float64_, data_flow_arg), (Float64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 097e435481bbf41797ed, Float64_, (Float64_, data_flow_arg), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 728860b38370adbd4295, Float64_, (Int_, data_flow_arg), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, daa67e7d94ac1f30bca1, Decimal_, (Decimal_, data_flow_arg), (Int_, n2)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, b3420078d82ea7427a92, Decimal_, (Int_, data_flow_arg), (Decimal_, n2)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 0877ff536eac4a98b961, Int_, (Bool_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 6574c286c00ce79ee74c, Any0_, (Bool_, x), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Any0_>(kOp, x, y);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, ae6ece7c67a232cec3d6, Int_, (Int_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 7beaedac839ce7e5c249, Float64_, (Bool_, x), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, f936aa7a1be5553b4bfb, Float64_, (Float64_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 6aad1fa35dfa18800897, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 90a25b7f8cf354d0f2a2, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (Float64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 859d41653eae67648fba, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (Int_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 68ebd8b77ad8bf3f4e3f, ComplexFloat64_, (Float64_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 5122cbc81b2d8c6e2e1f, ComplexFloat64_, (Int_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 69dd76515b00dcb7b397, SymbolicExpression_, (SymbolicExpression_, lhs), (Any0_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, d5a5d2726e375012c7bc, SymbolicExpression_, (Any0_, lhs), (SymbolicExpression_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 9bbe9d5ca26fec6a282b, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return num::arithmetic(kOp, lhs, rhs);
}
