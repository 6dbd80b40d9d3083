#pragma once
// Calling a function named by its snapshot UID through its method specifications: the methods
// are tried in stored order, and the first whose parameters take the positional and keyword
// arguments (by number, by name and by type) runs, a compiled method through the typed
// trampoline of its signature code, a Python method through its record. Working values are
// written on the calling thread's shelf and left to the caller's frontier handling.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager {

// One signature split into parallel lists: names, types, defaults (none or the value) and the
// "required_by_keyword" flags as stored (a Bool value; Bool false when absent).
struct ParameterTable {
    std::vector<layout_types::Any0_> names, types;
    std::vector<std::optional<layout_types::Any0_>> defaults;
    std::vector<layout_types::Any0_> flags;
};

// Failure texts for an element that is no dict or lacks "name" or "type".
std::expected<ParameterTable, std::string> extract_types_and_defaults(const layout_types::Array_& signature);

// The keyword slots `v` (arrays of no or one value) with the empty ones filled, in order, from
// the positional values; a positional value that would land on a parameter flagged Bool true
// fails. Values left over are ignored. The result is a new array on the shelf.
std::expected<layout_types::Array_, std::string> fill_in_missing_list(const layout_types::Array_& v,
                                                                      const layout_types::Array_& vals_to_fill,
                                                                      const layout_types::Array_& required_by_keyword);

// Whether a keyword argument names one of the first `count` parameters that positional
// arguments take (parameters required by keyword are passed over).
bool has_positional_keyword_overlap(const std::vector<layout_types::Any0_>& names,
                                    const std::vector<layout_types::Any0_>& flags, std::size_t count,
                                    const layout_types::Dict_& kwargs);

// A failure text, no value (no method accepts the arguments), or the method's result.
using LegacyCallResult = std::expected<std::optional<layout_types::Any0_>, std::string>;
LegacyCallResult call_legacy_function(const layout_types::QelOpEmptyUID_& op, const layout_types::Array_& args,
                                      const layout_types::Dict_& kwargs);

// The pairs of a dict value in stored order (Dict1 and Dict2 forms).
std::vector<std::pair<layout_types::Any0_, layout_types::Any0_>> dict_pairs(const layout_types::Dict_& d);
// The value under a text key.
std::optional<layout_types::Any0_> dict_get(const layout_types::Any0_& d, std::string_view key);

// The function's key and the text of a function without a specification.
std::array<std::uint8_t, 28> function_key_of(const layout_types::QelOpEmptyUID_& op);
std::string missing_specification_text(const std::array<std::uint8_t, 28>& key);

// Whether a value is the Bool true; a Bool byte other than 0 or 1 panics.
bool bool_value(const layout_types::Any0_& v);

}  // namespace qel::fx::codebase_manager
