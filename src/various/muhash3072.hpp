#pragma once
// An order-independent hash of a multiset of byte strings: each element maps to a number modulo
// the prime p = 2^3072 - 1103717 and the numbers are multiplied, so the order of insertion does
// not matter and inserting an element twice counts twice. Merkle hashing uses it for the
// unordered parts of a value (fields, set members, dict entries).
#include <array>
#include <cstdint>
#include <span>

namespace qel::various {

// An unsigned 3072-bit number, 48 little-endian 64-bit limbs. Between operations it may hold a
// value of p or above, standing for its residue; only normalised output is always below p.
struct Num3072 {
    static constexpr int kLimbs = 48;
    static constexpr std::uint64_t kMaxPrimeDiff = 1103717;  // 2^3072 - p

    std::array<std::uint64_t, kLimbs> limbs{};

    static Num3072 one() noexcept;
    static Num3072 from_bytes(std::span<const std::uint8_t, 384> bytes) noexcept;
    std::array<std::uint8_t, 384> to_bytes() const noexcept;

    // Whether the number is p or above.
    bool is_overflow() const noexcept;
    // Subtracts p once modulo 2^3072; applied to a number at or above p, gives its residue.
    void full_reduce() noexcept;
    // this := this * b mod p, for any two numbers below 2^3072.
    void multiply(const Num3072& b) noexcept;
    // The inverse modulo p of a number in [1, p), in [1, p). Variable time.
    Num3072 get_inverse() const;
};

class MuHash3072 {
public:
    // Adds one element, of any length, empty included.
    void insert(std::span<const std::uint8_t> element);
    // numerator / denominator mod p, below p, as 384 little-endian bytes.
    std::array<std::uint8_t, 384> normalized_bytes() const;

private:
    Num3072 numerator_ = Num3072::one();
    Num3072 denominator_ = Num3072::one();
};

}  // namespace qel::various
