#pragma once
// The pairs of a dictionary database as one Dict3 value on the calling thread's shelf: header
// 82 3, the size, the key count, the hash bits, the slot width, the slots, then the pairs in
// order, written by the Dict3 builder of the container values, so any Dict3 reader finds the
// keys. A key that no hashed dict can hold (a Dict2 or a Set2) fails the snapshot.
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
