#pragma once
// What the layout checks, descriptions and repacking share: sizes read without leaving the bytes
// at hand, and the shapes of their answers.
#include <cstdint>
#include <expected>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::inspection {

// The size that the value at `p` declares, reading none of the bytes from `p + avail` on. A
// size above `avail` means the value runs past them; when even its length field lies beyond
// them, the answer is the smallest size that would hold that field (or avail + 1). The error is
// the byte where a header code was expected but none starts (filler codes included).
std::expected<std::uint64_t, std::uint8_t> declared_size(const std::uint8_t* p, std::uint64_t avail);

// The filler block at `p` with `avail` bytes left: its declared length (which may exceed
// avail), or 0 when not even its length field is there. The first byte must be 1, 2 or 3.
std::uint64_t filler_length(const std::uint8_t* p, std::uint64_t avail);
inline bool is_filler(std::uint8_t code) noexcept { return code >= 1 && code <= 3; }

// Nil, the answer of a check that passed.
layout_types::Any0_ nil_value();

// Lowercase hexadecimal with "0x" and no leading zeros.
std::string hex_byte(std::uint8_t b);

}  // namespace qel::qel_functions::inspection
