#pragma once
// Layout descriptions (function UIDs 077c5e69a3ca0741abc3 and 88527fc3578908307c05): the stored
// bytes of a hashed dict, a Graph2 header or a Graph1 block run as ordinary values, read in place
// and built on the calling thread's shelf. A value whose own sizes do not hold its header, lookup
// list or items stops the call with the reason; nothing past the value's size is read.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::inspection {

// The entity "Dict3": header_code (always [82, 3]), size, num_keys_present, num_hash_bits,
// lookup_list_pointer_size, lookup_list (Nil, a "Tombstone" entity or the slot's offset per
// slot), fields (a "SpaceBlock" entity with its size per filler block, else [index, offset from
// the pair region, the item] per key and per value).
layout_types::EntityUnidentifiedFields_ describe_dict3(const layout_types::Dict3_& d);

// The entity "Graph2": the header fields, copies of the four embedded hashed dicts, the offset
// stored before the blocks and the blocks as {[offset, size]: block entity}, ended by
// [offset, 1]: "StopBlock".
layout_types::EntityUnidentifiedFields_ describe_graph2(const layout_types::Graph2_& g);

// The blocks of a Graph1 by offset: entity nodes with their size, "EntityNode" and their graph
// reference's text; other blocks with their size, "todo" and their bytes.
layout_types::Dict_ describe_graph1_blocks(const layout_types::Graph1_& g);

}  // namespace qel::qel_functions::inspection
