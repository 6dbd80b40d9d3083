// modulo: the Int remainder takes the sign of the dividend, the float one that of the divisor.
// The typed methods of each kind pair come first, so that method selection tries them before
// the (any, any) method, which the value classes' operators and the evaluator call directly.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/numbers/arithmetic.hpp"

namespace {
namespace num = qel::qel_functions::numbers;

constexpr auto kOp = num::Arithmetic::Modulo;
}  // namespace

QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, d575590183e5af97e956, Int_, (Int_, data_flow_arg), (Int_, mod_by)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, data_flow_arg, mod_by);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, 16e736d56eb7446b9591, Float64_, (Float64_, data_flow_arg), (Float64_, mod_by)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, mod_by);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, f67ad461f65c41240265, Float64_, (Float64_, data_flow_arg), (Int_, mod_by)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, mod_by);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, c322736ed356cf564edc, Float64_, (Int_, data_flow_arg), (Float64_, mod_by)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, mod_by);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, 05704c2038238e500374, Decimal_, (Decimal_, data_flow_arg), (Int_, mod_by)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, mod_by);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, 96a2a18b7e721a2d78fa, Decimal_, (Int_, data_flow_arg), (Decimal_, mod_by)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, mod_by);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, 0c809abd6b72beb3abda, Int_, (Bool_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, a8be4267c6914231cec2, Int_, (Bool_, x), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, d01f8054b14cc610b8d6, Int_, (Int_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, 0d3a2ff9681179bc3995, Float64_, (Bool_, x), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, ab2e8a9adfefe1c7aaae, Float64_, (Float64_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, 74fe543a40aea877cddc, SymbolicExpression_, (SymbolicExpression_, lhs), (Any0_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, 01d6d3c1f78f69b6aa15, SymbolicExpression_, (Any0_, lhs), (SymbolicExpression_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, 6160d2f184010764a9ef, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return num::arithmetic(kOp, lhs, rhs);
}
