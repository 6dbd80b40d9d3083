#pragma once
// The canonical compaction of values (function UID 0495ad383a5f14a35677): the same number,
// text or collection stored in different layouts comes out as the same bytes, which is what
// value hashes rely on. Its methods, one per argument type:
//   - any value: arrays of any form but Array1 and the long and hashed dicts and sets are
//     rebuilt with their members compacted; an Array1 only loses its filler blocks; integers
//     take the narrowest of Int32, Int64 and Int128; Float32 becomes Float64; medium and long
//     strings and byte strings their smallest form; everything else is returned unchanged;
//   - an array of any form: the elements compacted one by one, Array1 under 256 payload bytes,
//     else Array2;
//   - a dict, a set: the same for their keys and values, their elements.
// The key compaction of the hashed dicts is another operation, with other rules.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::collections {

layout_types::Any0_ canonical_compact(const layout_types::Any0_& x);
layout_types::Array_ canonical_compact_array(const layout_types::Array_& v);
layout_types::Dict_ canonical_compact_dict(const layout_types::Dict_& d);
layout_types::Set_ canonical_compact_set(const layout_types::Set_& s);

// An array of any form as a new Array5 (function UID 0d43a54a1383de51b4f3); an Array5 is
// returned as it is. The elements are not compacted.
layout_types::Array5_ to_array5(const layout_types::Array_& v);

}  // namespace qel::qel_functions::collections
