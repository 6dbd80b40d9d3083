#pragma once
// The hashed dict layout Dict3: header 82 3, the u64 size of the whole value, the u48 number of
// live keys, the hash bits b, the slot width w, 2^b slots of w bytes, then the pairs (and any
// filler blocks). A slot is empty (all bytes FF), a tombstone (FE then FF) or the offset of a
// pair's key counted from the start of the pairs. Keys are placed at the home slot given by the
// key hash and probed forward with wrap-around.
#include <cstdint>
#include <optional>
#include <span>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

inline constexpr std::uint8_t kDict3MaxHashBits = 30;
inline constexpr std::uint8_t kDict3MaxSlotWidth = 8;

// The hash of raw bytes: 64-bit FNV-1a up to 8 bytes, a folded multiply for longer ones.
std::uint64_t dict3_hash_bytes(std::span<const std::uint8_t> bytes);

// The key hash: the hash of the key's compacted encoding. None for a key that has no compact
// form (Dict2, Set2).
std::optional<std::uint64_t> dict3_key_hash(const Any0_& key);

}  // namespace qel::layout_types
