#pragma once
// Whether one method of a function named by UID takes a set of tail arguments while its first
// parameter is left for the piped value, decided without calling anything; and the completed
// tail arguments (positional and keyword arguments placed, defaults filled) that a prepared
// pipeline call binds.
#include <optional>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager {

// The method definition's tail arguments, completed in parameter order, and its full types
// (the first is the piped value's). None when the arguments do not fit by number, by name or
// by position; types are not tested here.
struct CompletedTail {
    std::vector<layout_types::Any0_> values;
    std::vector<layout_types::Any0_> types;
};
std::optional<CompletedTail> complete_tail_arguments(const layout_types::Any0_& method_definition,
                                                     const layout_types::Array_& args,
                                                     const layout_types::Dict_& kwargs);

// True when the method takes the tail arguments (number, names, positions and types fit). A
// definition without a "signature" array, or whose parameter types are no type values, panics.
bool attempt_partial_eval(const layout_types::Dict_& method_definition, const layout_types::Array_& args,
                          const layout_types::Dict_& kwargs);

}  // namespace qel::fx::codebase_manager
