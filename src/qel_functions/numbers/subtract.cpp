// subtract: the difference of two numbers, of two arrays element by element, or of two sets.
// The typed methods of each kind pair come first, so that method selection tries them before
// the (any, any) method, which the value classes' operators and the evaluator call directly.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/numbers/arithmetic.hpp"

namespace {
namespace num = qel::qel_functions::numbers;

constexpr auto kOp = num::Arithmetic::Subtract;
}  // namespace

QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 7d4342a6b86a9fda7325, Int_, (Int_, data_flow_arg), (Int_, n2)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, f01498a791c430ee2aa3, Float64_, (Float64_, data_flow_arg), (Float64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, f0d78818d52dade5e3d0, Float64_, (Float64_, data_flow_arg), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 132323977e09f345d7cd, Float64_, (Int_, data_flow_arg), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 8e57f1ea6f149cfbb07d, Decimal_, (Decimal_, data_flow_arg), (Int_, n2)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 222fc5c58604c580a0b8, Decimal_, (Int_, data_flow_arg), (Decimal_, n2)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 25100db3e60cdb2bc492, Int_, (Bool_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, ca6665a75dd6a4074093, Int_, (Bool_, x), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, e095e782dcea7caacf5b, Int_, (Int_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 406f9d1383f6977c94c8, Float64_, (Bool_, x), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 695aee60b8cf1d33e91c, Float64_, (Float64_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 6f1b2bc9ecde75d113bd, Set_, (Set_, data_flow_arg), (Set_, y)) {
    return num::set_difference(data_flow_arg, y);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, aa795f8d5cdaefa0d6e5, Array_, (Array_, data_flow_arg), (Array_, y)) {
    return num::array_difference(data_flow_arg, y);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, bbf591eb98bfc5e5e558, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 8c53834942d1e16d5e8c, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (Float64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 9e270294d74c6bb08f4c, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (Int_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, f659f03e536f93489cca, ComplexFloat64_, (Float64_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, ba3d5728d18b727b6c80, ComplexFloat64_, (Int_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 5e0886531eb9f24999ca, SymbolicExpression_, (SymbolicExpression_, lhs), (Any0_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, e7a2da25a0b40c8fb0d9, SymbolicExpression_, (Any0_, lhs), (SymbolicExpression_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 9d5331dcabf7f4821fcf, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return num::arithmetic(kOp, lhs, rhs);
}
