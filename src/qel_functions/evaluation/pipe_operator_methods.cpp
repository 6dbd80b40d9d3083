// pipe_operator: the meaning of `|` for every pair of values. One method per pair of kinds, in
// the order the operation lists them, which is the order a call tries them; the (any, any) method
// last routes whatever reaches it.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/pipeline_values.hpp"
#include "qel_functions/evaluation/pipe_operator.hpp"
#include "qel_functions/evaluation/pipe_stages.hpp"

namespace {

namespace ev = qel::qel_functions::evaluation;
using namespace qel::layout_types;

template <class T>
QelOp_ as_op(const T& x) {
    if constexpr (std::is_same_v<T, QelOp_>) return x;
    else return *Any0_::from(x).to_QelOp();
}

template <class T>
Type_ as_type(const T& x) {
    if constexpr (std::is_same_v<T, Type_>) return x;
    else return *Any0_::from(x).to_Type();
}

// A chain is its own stage; any other op is prepared as one.
template <class T>
QelOpChain_ stage_of(const T& op) {
    if constexpr (std::is_same_v<T, QelOpChain_>) return op;
    else return ev::prepare_pipeline_stage(as_op(op));
}

// A function, lambda or simple method as a chain of that one term.
template <class T>
QelOpChain_ one_term(const T& op, const char* what) {
    const Any0_ term = Any0_::from(op);
    if (!term.to_QelOp()) qel::panic(what);
    return qelop_chain_new(std::span<const Any0_>(&term, 1));
}

}  // namespace

QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 160812e79382216e2c1c, Bool_, (Bool_, lhs), (Bool_, rhs)) {
    return ev::pipe_or(lhs, rhs);
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, e2856358e11da020710b, UnionType_, (UnionType_, lhs), (UnionType_, rhs)) {
    return ev::pipe_union(as_type(lhs), as_type(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 7b774ba5b4d3f87598fd, UnionType_, (Type_, lhs), (UnionType_, rhs)) {
    return ev::pipe_union(as_type(lhs), as_type(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 428593f0979532bb2dbd, UnionType_, (UnionType_, lhs), (Type_, rhs)) {
    return ev::pipe_union(as_type(lhs), as_type(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, e9bf4b3ec556f7a87008, UnionType_, (Type_, lhs), (Type_, rhs)) {
    return ev::pipe_union(as_type(lhs), as_type(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, a01ed5a92c654cda633c, QelOpChain_, (QelOpEmptyUID_, lhs), (QelOpEmptyUID_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 2edcbe3e33dad5642ff4, QelOpChain_, (QelOpEmptyUID_, lhs), (QelOpChain_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, bd310083cac77a0663f8, QelOpChain_, (QelOpChain_, lhs), (QelOpEmptyUID_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 68f3863962b0c76066c3, QelOpChain_, (QelOpSymbolic_, lhs), (QelOpEmptyUID_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 2187cf06afc3600deacd, QelOpChain_, (QelOpEmptyUID_, lhs), (QelOpSymbolic_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 2bbe32b56b6081092c01, QelOpChain_, (QelOpSymbolic_, lhs), (QelOpSymbolic_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, c29da63046b692348ec5, QelOpChain_, (QelOpSymbolic_, lhs), (QelOpChain_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, c45155cd91740ed38210, QelOpChain_, (QelOpChain_, lhs), (QelOpSymbolic_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 5d1490ba9bbf11d54d1e, QelOpChain_, (Lambda_, lhs), (QelOpEmptyUID_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 64468db0946da338150f, QelOpChain_, (QelOpEmptyUID_, lhs), (Lambda_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 576842637938b75832a8, QelOpChain_, (Lambda_, lhs), (Lambda_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 1b9790ab7d19a9fb896a, QelOpChain_, (Lambda_, lhs), (QelOpChain_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 127710e065e640be68d1, QelOpChain_, (QelOpChain_, lhs), (Lambda_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 67a4d404609c3e46aeba, QelOpChain_, (QelOpChain_, lhs), (QelOpChain_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 1dae92f9381bb223ca08, QelOpChain_, (QelOpEmptyHash_, lhs), (QelOpEmptyHash_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, dac20dd28f65784830d8, QelOpChain_, (QelOpEmptyHash_, lhs), (QelOpEmptyUID_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 83b0530e55498f39af2b, QelOpChain_, (QelOpEmptyUID_, lhs), (QelOpEmptyHash_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, d560b531f7d5b333fbb9, QelOpChain_, (QelOpEmptyHash_, lhs), (QelOpChain_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 4e1140ae438ac4ae921e, QelOpChain_, (QelOpChain_, lhs), (QelOpEmptyHash_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, bb31a7fa33ff4ac61e68, QelOpChain_, (QelOpSymbolic_, lhs), (QelOpEmptyHash_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 130cc050d0ce60a1bd8e, QelOpChain_, (QelOpEmptyHash_, lhs), (QelOpSymbolic_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 5e0e9092643c2f6297d4, LazyValue_, (LazyValue_, lhs), (QelOpEmptyUID_, rhs)) {
    return ev::pipe_extend_lazy(lhs, stage_of(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, a0743c2cc5360105e5d4, LazyValue_, (LazyValue_, lhs), (QelOpSymbolic_, rhs)) {
    qel::panic("not yet implemented: LazyValue + QelOpSymbolic");
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 58e62222258fc882e8fe, LazyValue_, (LazyValue_, lhs), (QelOpEmptyHash_, rhs)) {
    return ev::pipe_extend_lazy(lhs, stage_of(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 8de1675f87ed829b410d, LazyValue_, (Any0_, lhs), (QelOpEmptyUID_, rhs)) {
    return ev::pipe_new_lazy(lhs, stage_of(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, cd3dc02558f8b83102cd, LazyValue_, (Any0_, lhs), (QelOpSymbolic_, rhs)) {
    qel::panic("not yet implemented: Any + QelOpSymbolic");
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, fbb3a4c4f003c0960552, LazyValue_, (Any0_, lhs), (QelOpEmptyHash_, rhs)) {
    return ev::pipe_new_lazy(lhs, stage_of(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 88059b537ab6e97053b0, LazyValue_, (Any0_, lhs), (Lambda_, rhs)) {
    return ev::pipe_new_lazy(lhs, one_term(rhs, "a Lambda is a valid QelOpChain term"));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, b5dfb85f5f4331837dec, LazyValue_, (Any0_, lhs), (SimpleQelMethod_, rhs)) {
    return ev::pipe_new_lazy(lhs, one_term(rhs, "a SimpleQelMethod is a valid QelOpChain term"));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, d8cddca2f97843e28c1b, LazyValue_, (Any0_, lhs), (QelOp_, rhs)) {
    return ev::pipe_new_lazy(lhs, stage_of(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 16a5a69ae67b72824200, LazyValue_, (LazyValue_, lhs), (QelOpChain_, rhs)) {
    return ev::pipe_extend_lazy(lhs, stage_of(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 4c5c0f418d1045ef289a, LazyValue_, (LazyValue_, lhs), (Function_, rhs)) {
    return ev::pipe_extend_lazy(lhs, one_term(rhs, "a Function is a valid QelOpChain term"));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 3465d3bbec93b810d207, LazyValue_, (Any0_, lhs), (QelOpChain_, rhs)) {
    return ev::pipe_new_lazy(lhs, stage_of(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 2620478133c5a6256af5, Any0_, (LazyValue_, lhs), (CollectingOp_, rhs)) {
    return ev::pipe_force_lazy(lhs, rhs);
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, d8a8a32e3920321cfba7, CollectingOp_, (QelOpEmptyUID_, lhs), (CollectingOp_, rhs)) {
    return ev::pipe_prepend(as_op(lhs), rhs);
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, b01459024c1bc566e58c, CollectingOp_, (QelOpChain_, lhs), (CollectingOp_, rhs)) {
    return ev::pipe_prepend(as_op(lhs), rhs);
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, f0765102506dc5c939d4, Any0_, (Any0_, lhs), (CollectingOp_, rhs)) {
    return ev::pipe_run_now(lhs, rhs);
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 3d8bdb2fbe5eca412a5c, CollectingOp_, (QelOpSymbolic_, lhs), (CollectingOp_, rhs)) {
    qel::panic("not yet implemented");
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 62117fd33372b8578ddd, CollectingOp_, (QelOpEmptyHash_, lhs), (CollectingOp_, rhs)) {
    return ev::pipe_prepend(as_op(lhs), rhs);
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, d4728782915a726a2b91, QelOpChain_, (QelOpEmptyUID_, lhs), (QelOp_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, f73d3e23093a92ddc31e, QelOpChain_, (QelOpSymbolic_, lhs), (QelOp_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, ea4f1e2ca8f9ee217227, QelOpChain_, (QelOpChain_, lhs), (QelOp_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 456c6b698117390ad8cd, QelOpChain_, (QelOpEmptyHash_, lhs), (QelOp_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, fb429d91a8455958f308, QelOpChain_, (QelOp_, lhs), (QelOpEmptyUID_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, e0509d42f8b994899eb3, QelOpChain_, (QelOp_, lhs), (QelOpSymbolic_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, a70af7918c5b1b71da3a, QelOpChain_, (QelOp_, lhs), (QelOpChain_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 421460467513b993d9eb, QelOpChain_, (QelOp_, lhs), (QelOpEmptyHash_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 7e8425240aa9ff6a1cd9, QelOpChain_, (QelOp_, lhs), (QelOp_, rhs)) {
    return ev::compose_qelop_values(as_op(lhs), as_op(rhs));
}
QEL_COMPILED_METHOD(pipe_operator, 09274c7dfd5c6bdefd54, 2a2742ab5fae0fd7cae7, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return ev::pipe_operator(lhs, rhs);
}
