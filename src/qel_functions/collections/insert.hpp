#pragma once
// insert: pairs into dicts and entity fields, elements into sets. Every result is a new value on
// the calling thread's shelf (a set that already holds the element is given back as it is).
// Keys already present keep their place; new keys go to the end in the order given.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::collections {

// Every pair whose key equals `key` (semantically) takes (key, value) in its place, else the pair
// is appended. A Dict1 or Dict2 (smallest form) whatever `d` is.
layout_types::Dict_ insert_pair(const layout_types::Dict_& d, const layout_types::Any0_& key,
                                const layout_types::Any0_& value);

// The pairs of `d`, those whose key `keys_values` holds (its own lookup) taking its value under
// the key of `d`, then the other pairs of `keys_values` in order.
layout_types::Dict_ insert_dict(const layout_types::Dict_& d, const layout_types::Dict_& keys_values);

// `d` with `key` bound to `value`, still a Dict3: a copy patched as the insert-or-update planner
// plans it (set in place, appended, inserted into a free slot, or rebuilt larger).
layout_types::Dict3_ insert_into_dict3(const layout_types::Dict3_& d, const layout_types::Any0_& key,
                                       const layout_types::Any0_& value);

// `s` itself when it holds the element, else its elements and then the element.
layout_types::Set_ insert_element(const layout_types::Set_& s, const layout_types::Any0_& element);

// One of the six plain entity forms (with or without fields) with `keys_values` inserted into its
// fields: the form with fields of the same identity. Every key must be a string.
layout_types::Any0_ insert_fields(const layout_types::Any0_& entity, const layout_types::Dict_& keys_values);

}  // namespace qel::qel_functions::collections
