#pragma once
// The key compaction (function UID bece28ca8918e93821f3): one value stored in several layouts is
// rewritten into the smallest layout of its kind, so that equal keys get one encoding before the
// hashed dicts hash or compare them. Integers of every width (Int8 and UInt8 included) take, by
// value, UInt8, Int8, UInt32, Int32, UInt64, Int64 or Int128; medium and long strings and byte
// strings their shortest length form; an Array1 loses its filler blocks, an Array2 is written
// anew without them (the short form under 256 payload bytes), its elements left as they are.
// Everything else is returned unchanged, as the same handle.
//
// Every hashed-dict writer, reader and validator goes through this one function: a key stored
// under one width must hash like a probe of another.
#include <optional>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::collections {

// None for the long dict and set layouts (Dict2, Set2), which have no compact form.
std::optional<layout_types::Any0_> try_compact(const layout_types::Any0_& x);

// The same; a Dict2 or a Set2 stops with "not yet implemented".
layout_types::Any0_ compact(const layout_types::Any0_& x);

}  // namespace qel::qel_functions::collections
