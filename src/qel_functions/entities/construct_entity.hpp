#pragma once
// The entity constructor every caller uses: an entity type, the positional arguments of its call
// (an identity, read from the front) and a fields dict give one entity form on the calling
// thread's shelf.
#include <expected>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::entities {

// The first positional argument decides the form:
// - none: no identity;
// - the type `UID`, then optionally a local name (snake-case string or integer): a local-name
//   entity whose marker byte is 1 (nil name when none is given);
// - an integer of any width: a local name stored as an Int64;
// - a string: a platonic UID text, a snapshot UID text (then an optional metadata dict and an
//   optional `...` for a partial snapshot), a value-hash or Merkle-hash text (then `...`, or a
//   metadata dict followed by `...`), or a snake-case local name.
// Arguments beyond those the form reads are ignored. An empty fields dict gives the form without
// fields (a lone hash text gives the entity type's value hash). Every field name must be a string
// ("field names must be strings"); a Dict1 or Dict2 is copied as it is, a Dict3 rewritten as one of
// them with the same pairs in order, since no entity form holds a Dict3. `remove_empty_fields`
// drops the plural fields ("_" at the end) holding an empty set or dict.
//
// The refusal is the error text; native callers that must not go on use `construct_entity`.
std::expected<layout_types::Any0_, std::string> try_construct_entity(const layout_types::EntityType_& type,
                                                                     const layout_types::Array_& positional,
                                                                     const layout_types::Dict_& fields,
                                                                     bool remove_empty_fields);

// The same, stopping the operation with a panic carrying the refusal text.
layout_types::Any0_ construct_entity(const layout_types::EntityType_& type, const layout_types::Array_& positional,
                                     const layout_types::Dict_& fields, bool remove_empty_fields);

}  // namespace qel::qel_functions::entities
