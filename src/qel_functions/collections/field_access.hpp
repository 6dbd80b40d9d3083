#pragma once
// Reading one field of an entity value (`field`) and reading a field as a collection (`fields`),
// for the ten entity forms. A field is found by the encoding of its name: the first pair of the
// fields dict whose key has the same bytes.
#include "layout_types/any0.hpp"

namespace qel::qel_functions {

// The field's value unchanged; without one the error value "FieldNotFound" whose "what" is
// "Field '<name>' not found in <the entity's printed form>" (always so for the forms without
// fields).
layout_types::Any0_ field(const layout_types::Entity_& entity, const layout_types::String_& name);
// The same with a default, returned unchanged when the field is absent.
layout_types::Any0_ field(const layout_types::Entity_& entity, const layout_types::String_& name,
                          const layout_types::Any0_& default_value);

// The field as a collection: an array or set found under the name (or, when the name does not
// end in "_" and is absent, under the name with "_" appended) unchanged, any other value as a
// one-element set, nothing found (and every form without fields) as the empty set. A name ending
// in "_" prints the deprecation warning on standard error first.
layout_types::Any0_ fields(const layout_types::Entity_& entity, const layout_types::String_& name);

}  // namespace qel::qel_functions
