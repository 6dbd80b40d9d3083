// greater_than_or_equal: its methods in the order method selection tries them, the typed kind pairs and the
// lazy ones before the (any, any) method; every one answers by the rules of `ordering`, which
// also evaluates lazy operands (the left one first).
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/numbers/ordering.hpp"
#include "qel_functions/numbers/typed_operands.hpp"

namespace {
namespace num = qel::qel_functions::numbers;
using qel::layout_types::Bool_;
constexpr auto kOp = num::Ordering::GreaterThanOrEqual;
}  // namespace

QEL_COMPILED_METHOD(greater_than_or_equal, 6e4f8d8898ff85247454, f9f10724a0420cf5ae5c, Bool_, (Int_, data_flow_arg), (Int_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than_or_equal, 6e4f8d8898ff85247454, 7bedb837b886c6567c1c, Bool_, (Float64_, data_flow_arg), (Float64_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than_or_equal, 6e4f8d8898ff85247454, 615452ea2291b4bd4c4a, Bool_, (Int_, data_flow_arg), (Float64_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than_or_equal, 6e4f8d8898ff85247454, 8aeb1d5fea21f5f64a81, Bool_, (Float64_, data_flow_arg), (Int_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than_or_equal, 6e4f8d8898ff85247454, 3a22108e39e187cb5af9, Bool_, (String_, lhs), (String_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than_or_equal, 6e4f8d8898ff85247454, cc917743240ddc998c49, Bool_, (Time_, lhs), (Time_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than_or_equal, 6e4f8d8898ff85247454, 75d5b6f88a7fa00438ed, Bool_, (LazyValue_, lhs), (LazyValue_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than_or_equal, 6e4f8d8898ff85247454, d232b2fcd590f77d3d3f, Bool_, (LazyValue_, lhs), (Any0_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than_or_equal, 6e4f8d8898ff85247454, 0c1d50736d07238f1ddb, Bool_, (Any0_, lhs), (LazyValue_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than_or_equal, 6e4f8d8898ff85247454, 1c876a3cf56ed575b8fa, Bool_, (Any0_, lhs), (Any0_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
