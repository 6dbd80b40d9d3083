#pragma once
// The entity constructor every caller uses: an entity type, at most one positional identity and
// a fields dict give one entity form on the calling thread's shelf.
#include <expected>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::entities {

// No positional value gives an entity without identity; a platonic UID text an entity known by
// it; a snake-case name an entity known by that local name. Fields are checked and normalised
// first unless `fields_normalised`. An empty fields dict gives the form without fields. Any
// other string is refused with the text naming the usable strings, any other value with
// "Invalid argument type for 'construct_entity' QelOp".
std::expected<layout_types::Entity_, std::string> construct_entity(const layout_types::EntityType_& type,
                                                                   const layout_types::Array_& positional,
                                                                   const layout_types::Dict_& fields,
                                                                   bool fields_normalised);

}  // namespace qel::qel_functions::entities
