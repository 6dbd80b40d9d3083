// Applying a QelOp chain to one value, stage by stage, and forcing lazy values through it.
//
// A stage that finds no method for the piped value, or whose legacy method panics, does not stop
// the chain: its error value becomes the value the next stage receives, so that a pipeline
// reports where it went wrong in its result. Only a stage that cannot be run at all (a term that
// does not decode, a call that reports a failure beside its result) stops it.
#include <cxxabi.h>

#include <exception>

#include <fmt/format.h>

#include "fx/codebase_manager/legacy_call.hpp"
#include "fx/codebase_manager/pipeline_values.hpp"
#include "kit/panic.hpp"
#include "layout_types/callable_values.hpp"
#include "layout_types/pipeline_values.hpp"
#include "qel_functions/evaluation/evaluator_entries.hpp"
#include "union_types/qelop_calls.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"
#include "various/memory/moves.hpp"

namespace qel::fx::codebase_manager {

using namespace layout_types;
namespace mem = various::memory;
using K = QelOpChainTermKind;

namespace {

// A value's text for a message; empty when the value cannot be printed, so that reporting one
// failure never raises another.
std::string text_or_empty(const Any0_& v) {
    try {
        return v.repr();
    } catch (const Panic&) {
        return {};
    }
}

std::string piped_text(const Array_& curried) {
    auto it = curried.into_iter();
    auto first = it.next();
    return first ? text_or_empty(*first) : std::string();
}

Any0_ no_matching_method(const std::string& what, const std::string& input, const std::string& curried,
                         const std::string& qelop) {
    return Any0_::from(mem::build_error_without_uid("NoMatchingMethod", [&](mem::DictMut_ d) {
        return std::move(d)
            .insert(std::string_view("what"), std::string_view(what))
            .insert(std::string_view("input_value"), std::string_view(input))
            .insert(std::string_view("curried_args"), std::string_view(curried))
            .insert(std::string_view("qelop"), std::string_view(qelop));
    }));
}

Any0_ method_panicked(const std::string& what, const std::string& qelop, const std::string& input,
                      const std::string& curried) {
    return Any0_::from(mem::build_error_without_uid("MethodPanicked", [&](mem::DictMut_ d) {
        return std::move(d)
            .insert(std::string_view("what"), std::string_view(what))
            .insert(std::string_view("qelop_uid"), std::string_view(qelop))
            .insert(std::string_view("method_uid"), std::string_view("deferred UID dispatch"))
            .insert(std::string_view("input_value"), std::string_view(input))
            .insert(std::string_view("partial_args"), std::string_view(curried));
    }));
}

// The legacy call with a guard around it alone: a panicking method becomes its message.
struct GuardedLegacyCall {
    std::optional<LegacyCallResult> result;
    std::string panic_message;
};

GuardedLegacyCall guarded_legacy_call(const QelOpEmptyUID_& op, const Array_& curried, const Dict_& kwargs) {
    try {
        return {call_legacy_function(op, curried, kwargs), {}};
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (const Panic& p) {
        return {std::nullopt, p.message()};
    } catch (const std::exception& e) {
        return {std::nullopt, e.what()};
    } catch (...) {
        return {std::nullopt, "non-string panic payload"};
    }
}

// The second method engine's call of a function named by hash. It is not part of this build yet:
// every such call answers as a call whose function has no method.
std::expected<Any0_, std::string> second_engine_call(const QelOpEmptyHash_&, const Array_&, const Dict_&) {
    return std::unexpected(std::string("not yet implemented"));
}

const union_types::QelOpCallHooks& hooks() { return union_types::qelop_call_hooks(); }

Array_ one_element(const Any0_& v) { return mem::ArrayMut(mem::Shelf::Default).append(v).freeze(); }

// The call of a bare stage; on failure, the debug text of the error value it returned.
std::expected<Any0_, std::string> call_bare(const QelOpChainTerm& term, const Any0_& current) {
    const auto& h = hooks();
    auto settle = [](const CallOutcome& r) -> std::expected<Any0_, std::string> {
        if (r) return *r;
        return std::unexpected(r.error().repr());
    };
    const std::string missing = "not yet implemented";
    switch (term.kind) {
    case K::Lambda:
        if (!h.lambda_call_with_args) return std::unexpected(missing);
        return settle(h.lambda_call_with_args(*term.op.as<Lambda_>(), one_element(current)));
    case K::SimpleQelMethod:
        if (!h.simple_qel_method_call_with_args) return std::unexpected(missing);
        return settle(h.simple_qel_method_call_with_args(*term.op.as<SimpleQelMethod_>(), one_element(current)));
    case K::Function:
        if (!h.function_call_from_pipeline_arg) return std::unexpected(missing);
        return settle(h.function_call_from_pipeline_arg(*term.op.as<Function_>(), current));
    case K::Symbolic:
        if (!h.symbolic_call_with_args) return std::unexpected(missing);
        return settle(h.symbolic_call_with_args(*term.op.as<QelOpSymbolic_>(), one_element(current)));
    default: panic("call_bare of a deferred term");
    }
}

const char* bare_failure_template(K kind) {
    switch (kind) {
    case K::Lambda: return "error applying Lambda at QelOpChain stage {}: {}";
    case K::SimpleQelMethod: return "error applying SimpleQelMethod at QelOpChain stage {}: {}";
    case K::Function: return "error applying Function at QelOpChain stage {}: {}";
    default: return "error applying symbolic operator at QelOpChain stage {}: {}";
    }
}

}  // namespace

Array_ prepend_pipeline_arg(const Any0_& value, const Array_& tail) {
    mem::ArrayMut_ b = mem::ArrayMut(mem::Shelf::Default).append(value);
    auto it = tail.into_iter();
    while (auto a = it.next()) b = std::move(b).append(*a);
    return std::move(b).freeze();
}

std::expected<Any0_, std::string> apply_qelop_chain(const QelOpChain_& chain, const Any0_& input) {
    const std::uint64_t f0 = mem::get_shelf_allocator_frontier_this_thread();
    auto fail = [f0](std::string message) -> std::expected<Any0_, std::string> {
        mem::set_shelf_allocator_frontier_and_clear_this_thread(f0);
        return std::unexpected(std::move(message));
    };
    Any0_ current = input;
    ArrayIterator terms = sequence_iter(chain.ptr());
    std::size_t i = 0;
    for (auto raw = terms.next(); raw; raw = terms.next(), ++i) {
        auto decoded = QelOpChainTerm::decode(*raw);
        if (!decoded) return fail(fmt::format("invalid QelOpChain stage {}: {}", i, decoded.error()));
        const QelOpChainTerm& term = *decoded;
        switch (term.kind) {
        case K::DeferredUid: {
            const QelOpEmptyUID_ op = *term.op.as<QelOpEmptyUID_>();
            const Array_ curried = prepend_pipeline_arg(current, *term.args);
            GuardedLegacyCall called = guarded_legacy_call(op, curried, *term.kwargs);
            const std::string qelop = qelop_empty_uid_repr(op);
            if (!called.result) {
                current = method_panicked(called.panic_message, qelop, piped_text(curried), text_or_empty(to_any0(curried)));
                break;
            }
            if (!*called.result) return fail(std::move(called.result->error()));
            if (const auto& value = **called.result) {
                current = *value;
                break;
            }
            const std::string curried_text = text_or_empty(to_any0(curried));
            current = no_matching_method(
                fmt::format("No matching method found for {} with complete pipeline arguments {} and {}", qelop,
                            curried_text, pretty_print_form(to_any0(*term.kwargs))),
                piped_text(curried), curried_text, qelop);
            break;
        }
        case K::DeferredHash: {
            const QelOpEmptyHash_ op = *term.op.as<QelOpEmptyHash_>();
            const Array_ curried = prepend_pipeline_arg(current, *term.args);
            const std::uint64_t f1 = mem::get_shelf_allocator_frontier_this_thread();
            auto called = second_engine_call(op, curried, *term.kwargs);
            if (called) {
                current = mem::compact_value_to_shelf_frontier_this_thread(*called, f1);
                break;
            }
            mem::set_shelf_allocator_frontier_and_clear_this_thread(f1);
            const std::string qelop = qelop_empty_hash_repr(op);
            const std::string curried_text = text_or_empty(to_any0(curried));
            current = no_matching_method(
                fmt::format("No matching method found for {} with complete pipeline arguments {} and {}. {}", qelop,
                            curried_text, pretty_print_form(to_any0(*term.kwargs)), called.error()),
                text_or_empty(current), curried_text, qelop);
            break;
        }
        case K::DeferredSimpleQelMethod: {
            const Array_ curried = prepend_pipeline_arg(current, *term.args);
            auto called = qel_functions::evaluation::evaluator_entries().evaluate_simple_qel_method_with_input_policy(
                simple_qel_method_entity(*term.op.as<SimpleQelMethod_>()), curried, *term.kwargs,
                qel_functions::evaluation::InputPolicy::Validate);
            if (!called)
                return fail(fmt::format("error applying deferred SimpleQelMethod at QelOpChain stage {}: {}", i,
                                        called.error().repr()));
            current = *called;
            break;
        }
        default: {
            auto called = call_bare(term, current);
            if (!called) return fail(fmt::format(fmt::runtime(bare_failure_template(term.kind)), i, called.error()));
            current = *called;
            break;
        }
        }
    }
    return mem::compact_value_to_shelf_frontier_this_thread(current, f0);
}

std::expected<Any0_, std::string> evaluate_lazy_value(const LazyValue_& lazy) {
    const std::uint64_t f0 = mem::get_shelf_allocator_frontier_this_thread();
    auto parts = lazy_value_parts(lazy);
    if (!parts) return std::unexpected(std::move(parts.error()));
    auto result = apply_qelop_chain(parts->second, parts->first);
    if (!result) return result;
    return mem::compact_value_to_shelf_frontier_this_thread(*result, f0);
}

}  // namespace qel::fx::codebase_manager
