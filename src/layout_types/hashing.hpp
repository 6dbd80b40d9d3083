#pragma once
// Hashes of encoded values. Both hash the encoding, not the meaning: 5 as Int32 and 5 as Int64
// hash differently although they are semantically equal.
#include <cstdint>
#include <span>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// SipHash-1-3 with the given keys (the standard 64-bit variant: one compression round, three
// finalisation rounds), fed in pieces.
class SipHasher13 {
public:
    explicit SipHasher13(std::uint64_t k0 = 0, std::uint64_t k1 = 0) noexcept;
    void write(const std::uint8_t* p, std::size_t n) noexcept;
    std::uint64_t finish() const noexcept;

private:
    void compress(std::uint64_t m) noexcept;
    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;  // pending bytes, little-endian
    std::size_t ntail_ = 0;
    std::size_t length_ = 0;
};

// SipHash-1-3 under zero keys over the encoding's length (u64 little-endian) and the encoding.
std::uint64_t qel_hash(const Any0_& value);

// The multi-index tables' key hash: FNV-1a below 9 bytes, folded multiplications above.
std::uint64_t standard_hash(std::span<const std::uint8_t> bytes) noexcept;

}  // namespace qel::layout_types
