#pragma once
// Attribute access (`x.name` in code stored as entities) as the evaluator calls it.
#include <expected>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::evaluation {

// Field, key, element and type-name access by the right value; until the attribute operation
// exists every pair answers the failure text "not yet implemented: get_attr".
std::expected<layout_types::Any0_, std::string> get_attr(const layout_types::Any0_& lhs,
                                                         const layout_types::Any0_& rhs);

}  // namespace qel::qel_functions::evaluation
