#include "qel_functions/evaluation/pipe_operator.hpp"

#include <fmt/format.h>

#include <vector>

#include "fx/codebase_manager/pipeline_values.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/pipeline_values.hpp"
#include "layout_types/text_forms.hpp"
#include "qel_functions/evaluation/get_item.hpp"
#include "qel_functions/evaluation/pipe_stages.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/moves.hpp"

namespace qel::qel_functions::evaluation {

using namespace layout_types;
namespace cm = fx::codebase_manager;
namespace mem = various::memory;

namespace {

std::vector<Any0_> collecting_terms(const CollectingOp_& op) {
    auto stages = collecting_op_stages(op);
    if (!stages) panic(stages.error());
    std::vector<Any0_> terms;
    ArrayIterator it = stages->into_iter();
    while (auto t = it.next()) terms.push_back(*t);
    return terms;
}

void append_members(std::vector<Type_>& out, const Type_& t) {
    const Any0_ value = to_any0(t);
    if (auto u = value.as<UnionType_>()) {
        ArrayIterator it = u->iter();
        while (auto m = it.next()) {
            auto member = m->to_Type();
            if (!member) panic("a union type's member is not a type");
            out.push_back(*member);
        }
        return;
    }
    out.push_back(t);
}

// The ops that compose with each other through the (any, any) method.
bool is_chain_like(const Any0_& v) {
    switch (v.variant()) {
    case Any0Variant::QelOpChain:
    case Any0Variant::QelOpEmptyHash:
    case Any0Variant::QelOpEmptyUID: return true;
    default: return false;
    }
}

}  // namespace

QelOpChain_ compose_qelop_values(const QelOp_& lhs, const QelOp_& rhs) {
    auto chain = cm::compose_qelops(lhs, rhs);
    if (!chain)
        panic(fmt::format("pipe_operator could not compose {} with {}: {}", debug_form(to_any0(lhs)),
                          debug_form(to_any0(rhs)), chain.error()));
    return *chain;
}

LazyValue_ pipe_new_lazy(const Any0_& value, const QelOpChain_& stage) {
    return cm::combine_qelval_qelopchain(value, stage);
}

LazyValue_ pipe_extend_lazy(const LazyValue_& lazy, const QelOpChain_& stage) {
    auto extended = cm::combine_lazyval_qelopchain(lazy, stage);
    if (!extended) panic(extended.error());
    return *extended;
}

Any0_ pipe_run_now(const Any0_& value, const CollectingOp_& op) {
    const std::vector<Any0_> terms = collecting_terms(op);
    if (terms.empty()) return value;
    // The temporary chain and every intermediate value are released by moving the result down to
    // where the chain began.
    const std::uint64_t frontier = mem::get_shelf_allocator_frontier_this_thread();
    const QelOpChain_ chain = qelop_chain_new(terms);
    auto result = cm::apply_qelop_chain(chain, value);
    if (!result)
        panic(fmt::format("\xF0\x9F\x92\xA5 Error in pipe_operator evaluating (Any_ {}    CollectingOp: {}): {}",
                          debug_form(value), debug_form(Any0_::from(op)), result.error()));
    return mem::compact_value_to_shelf_frontier_this_thread(*result, frontier);
}

Any0_ pipe_force_lazy(const LazyValue_& lazy, const CollectingOp_& op) {
    const std::vector<Any0_> terms = collecting_terms(op);
    auto failed = [&](const std::string& error) {
        return evaluation_error(fmt::format("failed to evaluate LazyValue in 'pipe_operator': {}. LazyValue: {}", error,
                                            debug_form(Any0_::from(lazy))));
    };
    LazyValue_ whole = lazy;
    if (!terms.empty()) {
        auto extended = cm::combine_lazyval_qelopchain(lazy, qelop_chain_new(terms));
        if (!extended) return failed(extended.error());
        whole = *extended;
    }
    auto result = cm::evaluate_lazy_value(whole);
    if (!result) return failed(result.error());
    return *result;
}

CollectingOp_ pipe_prepend(const QelOp_& op, const CollectingOp_& collecting) {
    const Any0_ value = to_any0(op);
    const QelOpChain_ stage = value.as<QelOpChain_>() ? *value.as<QelOpChain_>() : prepare_pipeline_stage(op);
    auto joined = cm::combine_qelopchain_collectingop(stage, collecting);
    if (!joined) panic(joined.error());
    return *joined;
}

UnionType_ pipe_union(const Type_& lhs, const Type_& rhs) {
    std::vector<Type_> members;
    append_members(members, lhs);
    append_members(members, rhs);
    return UnionType_::new_(members.data(), members.size());
}

Bool_ pipe_or(const Bool_& lhs, const Bool_& rhs) { return lhs.to_native() ? lhs : Bool_::from_native(rhs.to_native()); }

Any0_ pipe_operator(const Any0_& lhs, const Any0_& rhs) {
    const auto lb = lhs.as<Bool_>(), rb = rhs.as<Bool_>();
    if (lb && rb) return Any0_::from(pipe_or(*lb, *rb));
    const auto lt = lhs.to_Type(), rt = rhs.to_Type();
    if (lt && rt) return Any0_::from(pipe_union(*lt, *rt));
    const bool left_composes = is_chain_like(lhs) || lhs.variant() == Any0Variant::QelOpSymbolic;
    const bool right_composes = is_chain_like(rhs) || rhs.variant() == Any0Variant::QelOpSymbolic;
    if (left_composes && right_composes) return Any0_::from(compose_qelop_any0_values(lhs, rhs));
    const auto lazy = lhs.as<LazyValue_>();
    const auto collecting = rhs.as<CollectingOp_>();
    if (lazy) {
        if (is_chain_like(rhs)) {
            const QelOpChain_ stage = rhs.as<QelOpChain_>() ? *rhs.as<QelOpChain_>() : prepare_pipeline_stage(*rhs.to_QelOp());
            return Any0_::from(pipe_extend_lazy(*lazy, stage));
        }
        if (rhs.variant() == Any0Variant::QelOpSymbolic) panic("not yet implemented: LazyValue + QelOpSymbolic");
        if (collecting) return pipe_force_lazy(*lazy, *collecting);
    }
    if (collecting) {
        if (is_chain_like(lhs)) return Any0_::from(pipe_prepend(*lhs.to_QelOp(), *collecting));
        if (lhs.variant() == Any0Variant::QelOpSymbolic) panic("not yet implemented");
        return pipe_run_now(lhs, *collecting);
    }
    if (!lazy && !(lb && rb) && !(lt && rt)) {
        if (is_chain_like(rhs)) {
            const QelOpChain_ stage = rhs.as<QelOpChain_>() ? *rhs.as<QelOpChain_>() : prepare_pipeline_stage(*rhs.to_QelOp());
            return Any0_::from(pipe_new_lazy(lhs, stage));
        }
        if (rhs.variant() == Any0Variant::QelOpSymbolic) panic("not yet implemented: Any + QelOpSymbolic");
    }
    panic(fmt::format("pipe_operator is not implemented for the given types: {}, {}", debug_form(lhs), debug_form(rhs)));
}

}  // namespace qel::qel_functions::evaluation
