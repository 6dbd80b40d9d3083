#pragma once
// Rebuilding dicts as hashed dicts, and planning an insertion into a hashed dict where it lies.
#include <cstdint>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::collections {

// The pairs of `d` in stored order through the Dict3 builder: hash bits and slot width at least
// the minimums given (0: the builder's own sizing), `spare_bytes` (when not 0) kept free after
// the pairs as one filler block. A key that cannot be hashed, or a minimum no Dict3 can have,
// fails the call.
layout_types::Dict3_ to_dict3(const layout_types::Dict_& d, std::uint8_t num_hash_bits, std::uint8_t slot_size,
                              std::uint64_t spare_bytes);

// The memory patches that bind `key` to `value` in a copy of `d` followed by room for the
// growth, as the array [patches, growth]: each patch a "MemWrite" entity ("offset" UInt64 from
// the value's start, "data" Bytes), in the order pair, total size, key count, slot; the growth
// a UInt64 (the pair's length). The pair goes after the current end; the slot is the first
// empty or deleted one probing from the key's home slot. Refused (the call fails): a slot width
// above 8, a lookup list that does not fit the value, no free slot, and a pair offset that the
// slot width cannot hold; the table is left to a rebuild then.
layout_types::Array_ plan_dict3_insert_in_place(const layout_types::Dict3_& d, const layout_types::Any0_& key,
                                                const layout_types::Any0_& value);

}  // namespace qel::qel_functions::collections
