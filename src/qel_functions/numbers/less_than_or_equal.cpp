// less_than_or_equal: its methods in the order method selection tries them, the typed kind pairs and the
// lazy ones before the (any, any) method; every one answers by the rules of `ordering`, which
// also evaluates lazy operands (the left one first).
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/numbers/ordering.hpp"
#include "qel_functions/numbers/typed_operands.hpp"

namespace {
namespace num = qel::qel_functions::numbers;
using qel::layout_types::Bool_;
constexpr auto kOp = num::Ordering::LessThanOrEqual;
}  // namespace

QEL_COMPILED_METHOD(less_than_or_equal, ce1dd1ed78ddb1b84364, 628ac235ec401fdcb42a, Bool_, (Int_, data_flow_arg), (Int_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than_or_equal, ce1dd1ed78ddb1b84364, 7ce810737d79c9f87bc2, Bool_, (Float64_, data_flow_arg), (Float64_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than_or_equal, ce1dd1ed78ddb1b84364, 54a4a64d5484559c5d52, Bool_, (Int_, data_flow_arg), (Float64_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than_or_equal, ce1dd1ed78ddb1b84364, 126717b745354d0ae381, Bool_, (Float64_, data_flow_arg), (Int_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than_or_equal, ce1dd1ed78ddb1b84364, dded1cd338c46870f8f5, Bool_, (String_, lhs), (String_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than_or_equal, ce1dd1ed78ddb1b84364, ff2714d03225c4cbcfcb, Bool_, (Time_, lhs), (Time_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than_or_equal, ce1dd1ed78ddb1b84364, 5bef53589e8146bb6c00, Bool_, (LazyValue_, lhs), (LazyValue_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than_or_equal, ce1dd1ed78ddb1b84364, c9ed2889bbca6b11446a, Bool_, (LazyValue_, lhs), (Any0_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than_or_equal, ce1dd1ed78ddb1b84364, 8887570d12ef3ea653ce, Bool_, (Any0_, lhs), (LazyValue_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than_or_equal, ce1dd1ed78ddb1b84364, 1623430a499d42dc465b, Bool_, (Any0_, lhs), (Any0_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
