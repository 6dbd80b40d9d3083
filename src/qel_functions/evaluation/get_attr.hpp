#pragma once
// Attribute access: the dot of evaluated code (`x.name`) and the `get_attr` operation behind it.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::evaluation {

// The generic method: decides by the kind of `lhs` (the name must be a String). Entities read a
// field (a name ending in "_" reads all values of the field), dicts look the name up as a key,
// arrays take "_N" as an element index, graph references follow relations, and the entity type
// layout type, the union type `Error` and an FX symbol type make the type of that name. The
// checks here answer error values ("MethodNotImplementedForType", "FieldNotFound",
// "AttributeNotFound", "EvaluationError", "GraphNotLoaded"); an element index outside the array
// stops the call as the element access does.
layout_types::Any0_ get_attr_any(const layout_types::Any0_& lhs, const layout_types::Any0_& rhs);

// The typed steps the generic method forwards to (method selection reaches them directly).
layout_types::Any0_ get_attr_entity(const layout_types::Entity_& entity, const layout_types::String_& name);
layout_types::Any0_ get_attr_array(const layout_types::Array_& array, const layout_types::String_& name);
layout_types::Any0_ get_attr_graph_ref(const layout_types::GraphRef_& ref, const layout_types::String_& name);
layout_types::Any0_ get_attr_graph_ref2(const layout_types::GraphRef2_& ref, const layout_types::String_& name);
// The error type named by `name` when `type` is the union type `Error`, else the not-implemented
// error for the pair.
layout_types::Any0_ get_attr_union_type(const layout_types::Any0_& type, const layout_types::String_& name);

// "_" followed by a signed 64-bit decimal (optional sign, at least one digit, nothing else).
std::optional<std::int64_t> underscore_index(std::string_view name);

// The evaluator's entry: the generic method's value (never a failure text of its own).
std::expected<layout_types::Any0_, std::string> get_attr(const layout_types::Any0_& lhs,
                                                         const layout_types::Any0_& rhs);

}  // namespace qel::qel_functions::evaluation
