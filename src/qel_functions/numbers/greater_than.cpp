// greater_than: its methods in the order method selection tries them, the typed kind pairs and the
// lazy ones before the (any, any) method; every one answers by the rules of `ordering`, which
// also evaluates lazy operands (the left one first).
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/numbers/ordering.hpp"
#include "qel_functions/numbers/typed_operands.hpp"

namespace {
namespace num = qel::qel_functions::numbers;
using qel::layout_types::Bool_;
constexpr auto kOp = num::Ordering::GreaterThan;
}  // namespace

QEL_COMPILED_METHOD(greater_than, fce429d3327c3407ccdb, 87a5e6b9f8f280db2260, Bool_, (Int_, data_flow_arg), (Int_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than, fce429d3327c3407ccdb, b3a224d657b700b38a75, Bool_, (Float64_, data_flow_arg), (Float64_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than, fce429d3327c3407ccdb, 4466728a2d9931d2d2d0, Bool_, (Int_, data_flow_arg), (Float64_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than, fce429d3327c3407ccdb, 43f5efc10b4b3cd83122, Bool_, (Float64_, data_flow_arg), (Int_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(data_flow_arg), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than, fce429d3327c3407ccdb, 8998cf118f0a604fc1e9, Bool_, (String_, lhs), (String_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than, fce429d3327c3407ccdb, fdf14a60a91c540b92ee, Bool_, (Time_, lhs), (Time_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than, fce429d3327c3407ccdb, 7c50f089c5965b44da8b, Bool_, (LazyValue_, lhs), (LazyValue_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than, fce429d3327c3407ccdb, c610af4c177a000b5718, Bool_, (LazyValue_, lhs), (Any0_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than, fce429d3327c3407ccdb, 8f3cabdcfee6648267ff, Bool_, (Any0_, lhs), (LazyValue_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
QEL_COMPILED_METHOD(greater_than, fce429d3327c3407ccdb, bdcfc27a16274b023afa, Bool_, (Any0_, lhs), (Any0_, rhs)) {
    return Bool_::from_native(num::ordering(kOp, num::as_any(lhs), num::as_any(rhs)));
}
