// match_: a state machine over events. The outer rules pick, by the type of the current state,
// which event rules apply; the inner rules pick, by type or by value of the event, the new state.
// The result is the trace [[event, new state], ...] of the handled events.
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/text_forms.hpp"
#include "qel_functions/evaluation/evaluator_entries.hpp"
#include "qel_functions/evaluation/get_item.hpp"
#include "qel_functions/evaluation/higher_order.hpp"
#include "qel_functions/types/is_a.hpp"
#include "various/equality.hpp"
#include "various/expression_evaluator/expression_bindings.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::evaluation {

using layout_types::Any0_;
using layout_types::Array_;
using layout_types::Dict_;
using layout_types::QelOp_;

namespace {

constexpr std::string_view kRhsFailed = "Error applying the RHS function to the dataflow arg in 'match_' QelOp";

// The event rules of the first state rule whose type the state is; none when no type fits.
std::optional<Dict_> state_rule(const Dict_& rules, const Any0_& state) {
    auto it = layout_types::dict_items(rules);
    while (auto entry = it.next()) {
        if (!entry->first.narrow<layout_types::Type_>())
            panic("The type of the state must be a Type, but it is: " + layout_types::debug_form(entry->first));
        if (!types::is_a(state, entry->first)) continue;
        auto events = entry->second.narrow<Dict_>();
        if (!events) panic("The value in the rules Dict must be a Dict");
        return events;
    }
    return std::nullopt;
}

std::optional<Any0_> event_rule(const Dict_& rules, const Any0_& event) {
    auto it = layout_types::dict_items(rules);
    while (auto entry = it.next()) {
        const bool matches = entry->first.narrow<layout_types::Type_>() ? types::is_a(event, entry->first)
                                                                        : various::semantic_equal(event, entry->first);
        if (matches) return entry->second;
    }
    return std::nullopt;
}

Any0_ call_with_state(const QelOp_& f, const Any0_& state) {
    return call_or_panic(f, std::span<const Any0_>(&state, 1), kRhsFailed);
}

Any0_ new_state(const Any0_& rhs, const Any0_& state, const Any0_& event) {
    if (auto f = rhs.narrow<QelOp_>()) return call_with_state(*f, state);
    if (auto expression = rhs.as<layout_types::SymbolicExpression_>()) {
        auto bindings = ExpressionBindings::new_();
        bindings.bind_name("z", event);
        auto value = evaluator_entries().evaluate_expression(expression->ast(), bindings);
        if (!value) return evaluation_error(value.error());
        if (auto f = value->narrow<QelOp_>()) return call_with_state(*f, state);
        return *value;
    }
    return rhs;
}

}  // namespace

Any0_ match_events(const Array_& events, const Dict_& rules, const Any0_& initial_state) {
    std::vector<std::pair<Any0_, Any0_>> trace;
    Any0_ state = initial_state;
    auto it = events.into_iter();
    while (auto event = it.next()) {
        auto event_rules = state_rule(rules, state);
        if (!event_rules) continue;
        auto rhs = event_rule(*event_rules, *event);
        if (!rhs)
            return Any0_::from(
                various::memory::build_error_without_uid("NoMatchingEventType", "what", "No matching event type found in the rules Dict"));
        state = new_state(*rhs, state, *event);
        trace.emplace_back(*event, state);
    }
    std::vector<Any0_> steps;
    for (const auto& [event, after] : trace) steps.push_back(layout_types::to_any0(array_of({event, after})));
    return layout_types::to_any0(array_of(steps));
}

}  // namespace qel::qel_functions::evaluation

QEL_COMPILED_METHOD(match_, 90337e897b72d5b7bc4f, 4582404ca893b43b0454, Any0_, (Array_, events), (Dict_, rules),
                    (Any0_, initial_state)) {
    return qel::qel_functions::evaluation::match_events(events, rules, initial_state);
}
