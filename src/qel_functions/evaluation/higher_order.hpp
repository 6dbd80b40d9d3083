#pragma once
// Operations that call a function argument (any op value) on values: apply and the maps, the
// folds, iteration and argument spreading. A failed call stops the operation with its message,
// ": " and the call's failure text; an error value the function returns is an ordinary result.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::evaluation {

// The function's result for the arguments, else a panic with the message, ": " and the failure.
layout_types::Any0_ call_or_panic(const layout_types::QelOp_& f, std::span<const layout_types::Any0_> args,
                                  std::string_view message);
// The values as a new array on the calling thread's shelf.
layout_types::Array_ array_of(const std::vector<layout_types::Any0_>& values);

layout_types::Any0_ apply(const layout_types::Any0_& x, const layout_types::QelOp_& f);
layout_types::Array_ map(const layout_types::Array_& a, const layout_types::QelOp_& f);
layout_types::Dict_ map_values(const layout_types::Dict_& d, const layout_types::QelOp_& f);
// f(a[i], a[i+1]) for each neighbouring pair, the earlier element first.
layout_types::Array_ map_adjacent(const layout_types::Array_& a, const layout_types::QelOp_& f);

// Left folds: the accumulator is always the first argument.
layout_types::Any0_ reduce(const layout_types::Array_& a, const layout_types::QelOp_& f, const layout_types::Any0_& initial);
layout_types::Array_ scan(const layout_types::Array_& a, const layout_types::QelOp_& f, const layout_types::Any0_& initial);
// Each window of `sliding` folded: from `initial` when given, else from the window's first element
// (a one-element window then needs no call).
layout_types::Array_ window_reduce(const layout_types::Array_& a, const layout_types::QelOp_& f, std::int64_t window,
                                   std::int64_t step, const std::optional<layout_types::Any0_>& initial);
// [x, f(x), f(f(x)), ...] with n + 1 values; a negative n fails before any call.
layout_types::Array_ iterate(const layout_types::Any0_& x, const layout_types::QelOp_& f, std::int64_t n);
// f called once with the 1 to 6 elements as its arguments.
layout_types::Any0_ unpack(const layout_types::Array_& a, const layout_types::QelOp_& f);

// [key, members] per distinct key (semantic equality), in order of first appearance.
layout_types::Array_ group_by(const layout_types::Array_& a, const layout_types::QelOp_& key_function);
// The elements stably ordered by their keys, ascending or (reverse) descending.
layout_types::Array_ sort_by(const layout_types::Array_& a, const layout_types::QelOp_& f, bool reverse);

// The trace [[event, new state], ...] of the state machine given by the two-level rules, or the
// "NoMatchingEventType" error value when a selected state rule has no rule for an event.
layout_types::Any0_ match_events(const layout_types::Array_& events, const layout_types::Dict_& rules,
                                 const layout_types::Any0_& initial_state);

}  // namespace qel::qel_functions::evaluation
