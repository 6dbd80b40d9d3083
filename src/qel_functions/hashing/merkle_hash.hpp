#pragma once
// The typed Merkle hash (function UID a26fc8b4147b07622e10): a 39-byte value (header 87, a
// six-byte kind descriptor, the BLAKE3 digest of a preimage) that does not depend on which layout
// stores a container nor on the order in which unordered members (set members, dict pairs,
// entity and error fields, union members) are stored. Composite values hash the Merkle hashes of
// their parts; leaves hash their own encoding as stored. The preimages are stored data (content
// addresses of the code base): every tag and byte order here is fixed.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "layout_types/any0.hpp"
#include "layout_types/hashed_kind.hpp"

namespace qel::qel_functions::hashing {

// The 39 bytes of a Merkle hash value: 87, the descriptor, the digest.
using MerkleBytes = std::array<std::uint8_t, 39>;

// What a value's hash is computed from: its descriptor and the bytes the digest is taken over.
struct MerklePreimage {
    layout_types::HashedKind kind;
    std::vector<std::uint8_t> bytes;
};

// The preimage of a value, or none for a Merkle hash (which is its own hash). Panics as the
// operation does for kinds without a Merkle form.
std::optional<MerklePreimage> merkle_preimage(const layout_types::Any0_& x);

// The Merkle hash as bytes, computed without writing anything on the shelf.
MerkleBytes merkle_hash_bytes(const layout_types::Any0_& x);

// The general method: the hash written on the calling thread's shelf.
layout_types::MerkleHash_ merkle_hash(const layout_types::Any0_& x);

}  // namespace qel::qel_functions::hashing
