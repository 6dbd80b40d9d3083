// less_than: its methods in the order method selection tries them, the typed kind pairs and the
// lazy ones before the (any, any) method; every one answers by the rules of `ordering`, which
// also evaluates lazy operands (the left one first).
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/numbers/ordering.hpp"
#include "qel_functions/numbers/typed_operands.hpp"

namespace {
namespace num = qel::qel_functions::numbers;
using qel::layout_types::Bool_;
constexpr auto kOp = num::Ordering::LessThan;
}  // namespace

QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, 5fb26be4602b60a3d59a, Bool_, (Int_, data_flow_arg), (Int_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, 572bacde0b8bfadf6cf3, Bool_, (Float64_, data_flow_arg), (Float64_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, 83220ac364873b12bb54, Bool_, (Int_, data_flow_arg), (Float64_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, a4c6e08d0c0da8aff417, Bool_, (Float64_, data_flow_arg), (Int_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, 763282b3a47e428e6262, Bool_, (String_, lhs), (String_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, b94a11b3e57dd43bdd9a, Bool_, (Time_, lhs), (Time_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, 2bce6a0aee06737a4b44, Bool_, (Bool_, lhs), (Bool_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, 32b5eb78e125992b09a3, Bool_, (Date_, lhs), (Date_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, 120e847c85c448a56ce4, Bool_, (CivilTime_, lhs), (CivilTime_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, 7c42ba4d7096d9246e67, Bool_, (Entity_, lhs), (Entity_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, def00e480e977c51d182, Bool_, (LazyValue_, lhs), (LazyValue_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, baa264e687baba4281ed, Bool_, (LazyValue_, lhs), (Any0_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, 6d96c50da4b6e50ff78f, Bool_, (Any0_, lhs), (LazyValue_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(less_than, 03576523c6a034ae64cd, f387552af94302e70c0a, Bool_, (Any0_, lhs), (Any0_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
