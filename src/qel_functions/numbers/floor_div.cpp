// floor_div: Int quotients rounded toward zero, float quotients floored.
// The typed methods of each kind pair come first, so that method selection tries them before
// the (any, any) method, which the value classes' operators and the evaluator call directly.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/numbers/arithmetic.hpp"

namespace {
namespace num = qel::qel_functions::numbers;

constexpr auto kOp = num::Arithmetic::FloorDiv;
}  // namespace

QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, 8253f30a6b5acd7710f9, Int_, (Int_, n1), (Int_, n2)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, n1, n2);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, 914a2f5416126aa6924d, Float64_, (Float64_, x1), (Float64_, x2)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x1, x2);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, f8949db4f0511d29810b, Float64_, (Float64_, x1), (Int_, n2)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x1, n2);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, 03c0578a6124ded19064, Float64_, (Int_, n1), (Float64_, x2)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, n1, x2);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, bb0f2c5e64c3bcf29dd9, Decimal_, (Decimal_, n1), (Int_, n2)) {
    return num::decimal_arithmetic(kOp, n1, n2);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, 20e30cae223e58c1e4ad, Decimal_, (Int_, n1), (Decimal_, n2)) {
    return num::decimal_arithmetic(kOp, n1, n2);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, 6c3d416077cd571d1660, Int_, (Bool_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, 5d5e288444042e1d9480, Int_, (Bool_, x), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, 085ccdfd8305dd1860d4, Int_, (Int_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, aca6db6d2effb16d7496, Float64_, (Bool_, x), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, d8495b7e1b5b5cf5a29c, Float64_, (Float64_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, ad6d39f5f80d56e7a44f, SymbolicExpression_, (SymbolicExpression_, lhs), (Any0_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, 27ea243e48ca28171eb4, SymbolicExpression_, (Any0_, lhs), (SymbolicExpression_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, 981de60a95bb96fcb171, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return num::arithmetic(kOp, lhs, rhs);
}
