#include "fx/codebase_manager/map_op.hpp"

#include <vector>

#include <fmt/format.h>

#include "fx/codebase_manager/apply_rust_function.hpp"
#include "fx/codebase_manager/function_spec_store.hpp"
#include "fx/codebase_manager/legacy_call.hpp"
#include "fx/codebase_manager/method_dispatch_store.hpp"
#include "fx/codebase_manager/method_signature_enum.hpp"
#include "fx/codebase_manager/partial_eval.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/pipeline_values.hpp"
#include "qel_functions/types/is_a.hpp"
#include "union_types/qelop_calls.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::codebase_manager {

using namespace layout_types;
namespace mem = various::memory;

namespace {

struct PreparedCompiledUidCall1Candidate {
    CompiledMethod method;
    std::vector<Any0_> bound_tail;  // the completed tail arguments, in parameter order
    Any0_ first_type;               // the type the element must be an instance of
};

// The candidates of a one-stage UID partial; none when any method that takes the tail
// arguments cannot be called directly (a Python method, an unknown one), so that every element
// then goes through the generic call and no element is sent to a different method than a full
// dispatch would choose.
std::vector<PreparedCompiledUidCall1Candidate> prepare(const QelOp_& op) {
    std::vector<PreparedCompiledUidCall1Candidate> out;
    const Any0_ value = to_any0(op);
    auto chain = value.as<QelOpChain_>();
    if (!chain || qelop_chain_nth(*chain, 1) || !qelop_chain_nth(*chain, 0)) return {};
    auto term = QelOpChainTerm::decode(*qelop_chain_nth(*chain, 0));
    if (!term || term->kind != QelOpChainTermKind::DeferredUid) return {};
    const auto key = function_key_of(*term->op.as<QelOpEmptyUID_>());
    auto spec = get_from_function_spec_store(EntitySnapshot_::from_ptr(key.data()));
    if (!spec) return {};
    auto it = spec->into_iter();
    while (auto definition = it.next()) {
        auto dict = definition->narrow<Dict_>();
        if (!dict || !attempt_partial_eval(*dict, *term->args, *term->kwargs)) continue;
        auto completed = complete_tail_arguments(*definition, *term->args, *term->kwargs);
        if (!completed || completed->types.empty()) continue;
        auto method = dict_get(*definition, "method");
        if (!method) continue;
        auto snapshot = method->as<EntitySnapshot_>();
        if (!snapshot) return {};
        auto implementation =
            get_from_method_dispatch_store(MethodID::snapshot(std::span<const std::uint8_t, 28>(snapshot->bytes)));
        if (!implementation) return {};
        auto* compiled = std::get_if<CompiledMethod>(&*implementation);
        if (!compiled) return {};
        out.push_back({*compiled, std::move(completed->values), completed->types[0]});
    }
    return out;
}

std::optional<Any0_> call_prepared(const std::vector<PreparedCompiledUidCall1Candidate>& candidates,
                                   const Any0_& element) {
    for (const auto& c : candidates) {
        if (!c.first_type.to_Type() || !qel_functions::types::is_a(element, c.first_type)) continue;
        std::vector<Any0_> args;
        args.reserve(c.bound_tail.size() + 1);
        args.push_back(element);
        args.insert(args.end(), c.bound_tail.begin(), c.bound_tail.end());
        auto out = apply_rust_function_from_iter(c.method.entry, method_signature_from_u32(c.method.signature_code),
                                                 std::span<const Any0_>(args));
        if (!out)
            panic(fmt::format("Error applying prepared compiled function to the dataflow arg in 'map' QelOp: {}",
                              out.error()));
        return *out;
    }
    return std::nullopt;
}

}  // namespace

Array_ map_qelop_call1(const Array_& elements, const QelOp_& op) {
    const auto candidates = prepare(op);
    // The results are gathered first and written as one array at the end: each call writes its
    // own values at the shelf's frontier, where an array under construction would lie.
    std::vector<Any0_> results;
    auto it = elements.into_iter();
    while (auto element = it.next()) {
        if (auto direct = call_prepared(candidates, *element)) {
            results.push_back(*direct);
            continue;
        }
        auto called = union_types::call1(op, *element);
        if (!called) panic(fmt::format("Error applying the function to the dataflow arg in 'map' QelOp: {}", called.error()));
        results.push_back(*called);
    }
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& r : results) b = std::move(b).append(r);
    return std::move(b).freeze();
}

}  // namespace qel::fx::codebase_manager
