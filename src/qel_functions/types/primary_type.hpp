#pragma once
// What kind of value a value is. `layout_type` names the exact layout (from the header code);
// `primary_type` gives the type the rest of the system reasons with: one named type for every
// layout of a kind (every integer width is an `Int`), the entity type of an entity, the relation
// type of a relation instance, `Type` for every type, and the layout type for all else. Both read
// the value in place; they are called directly with handles from many places.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::types {

layout_types::Type_ layout_type(const layout_types::Any0_& value);
// A graph reference panics "not yet implemented": resolving it needs the graph store's reader.
layout_types::Type_ primary_type(const layout_types::Any0_& value);

// The five-byte type token of an entity (any of its ten forms), or none for another value.
const std::uint8_t* entity_type_token(const layout_types::Any0_& value);

}  // namespace qel::qel_functions::types
