#pragma once
// The pairs of a dictionary database as one Dict3 value on the calling thread's shelf: header
// 82 3, the size, the key count, the hash bits, the slot width, the slots, then the pairs in
// order. Slots are placed by the Dict3 key hash (the key compacted first: integers to their
// narrowest width, texts and byte strings to their shortest form, arrays to their contiguous
// form) with linear probing, so any Dict3 reader finds the keys.
//
// This is the snapshot writer of the in-memory database stand-in; the Dict3 builder of the
// container values takes its place when it exists (see docs/architecture.md).
#include <cstdint>
#include <span>
#include <vector>

#include "fx/dbms/dict_database.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::dbms {

// The hash of a key's encoding after compaction.
std::uint64_t dict3_key_hash(std::span<const std::uint8_t> key);
// The hash of raw bytes (FNV-1a up to eight bytes, a folded multiply above).
std::uint64_t dict3_hash_bytes(std::span<const std::uint8_t> bytes);

Bytes dict3_encoding(const std::vector<Pair>& pairs);
layout_types::Any0_ dict3_on_shelf(const std::vector<Pair>& pairs);

}  // namespace qel::fx::dbms
