// multiply: the product of two numbers, or a text, byte string or array repeated.
// The typed methods of each kind pair come first, so that method selection tries them before
// the (any, any) method, which the value classes' operators and the evaluator call directly.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/numbers/arithmetic.hpp"
#include "qel_functions/sequences/concat_two.hpp"
#include "qel_functions/sequences/repeat_sequence.hpp"
#include "qel_functions/operation_arguments.hpp"

namespace {
namespace num = qel::qel_functions::numbers;
namespace seq = qel::qel_functions::sequences;
constexpr auto kOp = num::Arithmetic::Multiply;
}  // namespace

QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 7e49bdf6d68721574614, Int_, (Int_, data_flow_arg), (Int_, n2)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, a2e1170684a3a3241138, Float64_, (Float64_, data_flow_arg), (Float64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, ae52d089d081dde0bf09, Float64_, (Float64_, data_flow_arg), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, aa9950f118f4fac023c5, Float64_, (Int_, data_flow_arg), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, data_flow_arg, y);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, c34a4eb319b66ae04b1d, Decimal_, (Decimal_, data_flow_arg), (Int_, n2)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, c4f614539692f6f80ffe, Decimal_, (Int_, data_flow_arg), (Decimal_, n2)) {
    return num::decimal_arithmetic(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, de85b826bfb51b10ee6f, Int_, (Bool_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, de2d94753b3fabef53cb, Int_, (Bool_, x), (Int_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 5a40100464f6aed6bba8, Int_, (Int_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Int_>(kOp, x, y);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, b27c94f18d59de92e8d7, Float64_, (Bool_, x), (Float64_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, b8681b10f405cf0adb20, Float64_, (Float64_, x), (Bool_, y)) {
    return num::typed_arithmetic<qel::layout_types::Float64_>(kOp, x, y);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 7ef47e05647bf886c465, Array_, (Int_, n), (Array_, v)) {
    return seq::repeat_sequence(v, qel::qel_functions::signed_64(n));
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 1afa5b09d1039ec6d2fc, Array_, (Array_, v), (Int_, n)) {
    return seq::repeat_sequence(v, qel::qel_functions::signed_64(n));
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 11b7604e1a346c35e064, String_, (String_, s), (Int_, n)) {
    return seq::repeat_sequence(s, qel::qel_functions::signed_64(n));
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 8c37c69026f007c9d767, String_, (Int_, n), (String_, s)) {
    return seq::repeat_sequence(s, qel::qel_functions::signed_64(n));
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 4210c567e836b2f26dde, Bytes_, (Bytes_, s), (Int_, n)) {
    return seq::repeat_sequence(s, qel::qel_functions::signed_64(n));
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, f90b8c7e2a59d9700374, Bytes_, (Int_, n), (Bytes_, s)) {
    return seq::repeat_sequence(s, qel::qel_functions::signed_64(n));
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 7369399ec6746cb3020c, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 18f19cc77dbfb9004a46, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (Float64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, da5eb849976ad01044f0, ComplexFloat64_, (ComplexFloat64_, data_flow_arg), (Int_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, ff5526ea495812b3c859, ComplexFloat64_, (Float64_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, d70cf5bdae10bb5e54c4, ComplexFloat64_, (Int_, data_flow_arg), (ComplexFloat64_, n2)) {
    return num::typed_arithmetic<qel::layout_types::ComplexFloat64_>(kOp, data_flow_arg, n2);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 6365a69accb110301ad6, SymbolicExpression_, (SymbolicExpression_, lhs), (Any0_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, edbf8b7ae303240fff6a, SymbolicExpression_, (Any0_, lhs), (SymbolicExpression_, rhs)) {
    return num::symbolic_node(kOp, num::as_any(lhs), num::as_any(rhs));
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 1a3a4dd684d12b4b042b, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return num::arithmetic(kOp, lhs, rhs);
}
