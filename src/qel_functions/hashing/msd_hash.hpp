#pragma once
// The layout-independent content digest (function UID d8671666cbae7c324f59): 32 raw bytes that
// do not depend on the width of a number, the form of a text or the layout and member order of a
// container. Parts are combined by XOR into accumulators with fixed starting values, so a member
// present twice in a set cancels out. Granule signing hashes with it: every byte is fixed.
#include <array>
#include <cstdint>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::hashing {

using Digest32 = std::array<std::uint8_t, 32>;

// The general method's digest, computed without writing on the shelf.
Digest32 msd_digest(const layout_types::Any0_& x);

// The digest of a triple (an array of at most three values): each member's digest rotated right
// by 2, 1 and 0 bytes by position, XORed, then hashed.
Digest32 triple_hash(const layout_types::Array_& triple);

}  // namespace qel::qel_functions::hashing
