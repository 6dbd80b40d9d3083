#pragma once
// Type algebra: complement (the unary tilde), union (`|`) and the ampersand (intersection of
// types, logical and of Bools). Each writes its one result on the calling thread's shelf.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::types {

// ~T; the complement of a complement is its inner type, so a double tilde cancels.
layout_types::Type_ complement_type(const layout_types::Type_& type);
// A type, the negated Bool, or the error "MethodNotImplementedForType" for any other value.
layout_types::Any0_ complement(const layout_types::Any0_& value);

// The members of both (a union counts by its members), the second's members that the first
// already holds (same encoding) left out. Always a union, also for two equal plain types.
layout_types::UnionType_ type_union(const layout_types::Type_& a, const layout_types::Type_& b);

// Two types: their intersection, an intersection operand giving its members (one level). Bools
// and lazy values: the logical and. Anything else: "MethodNotImplementedForType".
layout_types::Any0_ ampersand_operator(const layout_types::Any0_& lhs, const layout_types::Any0_& rhs);

}  // namespace qel::qel_functions::types
