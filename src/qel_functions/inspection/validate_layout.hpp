#pragma once
// Layout validation (function UID 4d7829c16d8af2d705f9): whether the stored bytes of one container
// or graph form a consistent instance of its layout. Every check only reads the value, stops at
// the first inconsistency and answers it as an error value without identity whose type names
// the failed check; a value that passes every check answers Nil. Nothing else is ever returned:
// the dictionary databases read Nil as valid and an error value as invalid.
//
// Reads never leave the value's own declared extent (a Dict3's total size, a container's payload,
// a Graph2's size), so the checks are safe on bytes that no reader could walk.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::inspection {

// The hashed dict: header, sizes, every lookup slot, the bounds of every pair a slot names, that
// every key is reached from its home slot by probing, that every tombstone is still needed, and
// that the pair region holds only the referenced pairs and well-formed filler blocks. Called
// directly by the dictionary databases.
layout_types::Any0_ validate_dict3(const layout_types::Dict3_& d);

// The contiguous containers: every element inside the payload and sized as decoded, filler
// blocks skipped as the iterators skip them, the iterators and the length agreeing with the walk;
// sets without duplicate elements, dicts with paired elements and without duplicate keys.
layout_types::Any0_ validate_array1(const layout_types::Array1_& a);
layout_types::Any0_ validate_array2(const layout_types::Array2_& a);
layout_types::Any0_ validate_set1(const layout_types::Set1_& s);
layout_types::Any0_ validate_set2(const layout_types::Set2_& s);
layout_types::Any0_ validate_dict1(const layout_types::Dict1_& d);
layout_types::Any0_ validate_dict2(const layout_types::Dict2_& d);

// The second graph layout: its header, the order of its sections, and the agreement of its
// relation-type encoding table with the inverse table.
layout_types::Any0_ validate_graph2(const layout_types::Graph2_& g);

}  // namespace qel::qel_functions::inspection
