// divide_by: the true quotient of two numbers, or every number of an array divided.
// The typed methods of each kind pair come first, so that method selection tries them before
// the (any, any) method, which the value classes' operators and the evaluator call directly.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/numbers/arithmetic.hpp"

namespace {
namespace num = qel::qel_functions::numbers;

constexpr auto kOp = num::Arithmetic::DivideBy;
}  // namespace

QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 2a67adf110b359e1408f, Float64_, (Int_, data_flow_arg), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 012898423e421889020e, Float64_, (Float64_, data_flow_arg), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 0cfdfda4d25ca9654762, Float64_, (Float64_, data_flow_arg), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 33adb2a061c82d8fab23, Float64_, (Int_, data_flow_arg), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 75a384361cab2667fc05, Decimal_, (Decimal_, data_flow_arg), (Int_, y)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 9eb4a3d8241de4542927, Decimal_, (Int_, data_flow_arg), (Decimal_, y)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 031b4bc59847051cfd6e, Int_, (Bool_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, ba32f242add6f4d40032, Float64_, (Bool_, x), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 29d321649a24660bea95, Float64_, (Int_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, b16d8ac073a67deafd9f, Float64_, (Bool_, x), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 452ae16775f4f807eacc, Float64_, (Float64_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 8a7e79f37ca0e2b3c6d9, Array_, (Array_, data_flow_arg), (Float64_, y)) {
    return num::array_quotient(data_flow_arg, num::float64_of(y));
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, a144f486554b5acd4a38, Array_, (Array_, data_flow_arg), (Int_, y)) {
    return num::array_quotient(data_flow_arg, num::narrowed_to_double(y));
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 934912539df1481155c7, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (ComplexFloat64_, y)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, c58628c012d09d03a283, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 79ee783e3d046debf70d, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 66f33bc480a1b6742c27, ComplexFloat64_, (Float64_, data_flow_arg), (ComplexFloat64_, y)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 82caf7c05b886488026f, ComplexFloat64_, (Int_, data_flow_arg), (ComplexFloat64_, y)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 137e278b9efe3d37db8c, SymbolicExpression_, (SymbolicExpression_, lhs), (Any0_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 638b54ffadb4a3a9b02e, SymbolicExpression_, (Any0_, lhs), (SymbolicExpression_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 67ff6c27515d572c1594, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return num::arithmetic(kOp, lhs, rhs);
}
