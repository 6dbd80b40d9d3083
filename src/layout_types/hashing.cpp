#include "layout_types/hashing.hpp"

#include <bit>
#include <cstring>

namespace qel::layout_types {
namespace {

std::uint64_t load_u64(const std::uint8_t* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

}  // namespace

SipHasher13::SipHasher13(std::uint64_t k0, std::uint64_t k1) noexcept
    : v0_(k0 ^ 0x736f6d6570736575ULL), v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL), v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHasher13::compress(std::uint64_t m) noexcept {
    v3_ ^= m;
    // one SipRound
    v0_ += v1_; v1_ = std::rotl(v1_, 13); v1_ ^= v0_; v0_ = std::rotl(v0_, 32);
    v2_ += v3_; v3_ = std::rotl(v3_, 16); v3_ ^= v2_;
    v0_ += v3_; v3_ = std::rotl(v3_, 21); v3_ ^= v0_;
    v2_ += v1_; v1_ = std::rotl(v1_, 17); v1_ ^= v2_; v2_ = std::rotl(v2_, 32);
    v0_ ^= m;
}

void SipHasher13::write(const std::uint8_t* p, std::size_t n) noexcept {
    length_ += n;
    while (n > 0 && ntail_ != 0) {
        tail_ |= std::uint64_t(*p++) << (8 * ntail_);
        --n;
        if (++ntail_ == 8) {
            compress(tail_);
            tail_ = 0;
            ntail_ = 0;
        }
    }
    for (; n >= 8; p += 8, n -= 8) compress(load_u64(p));
    for (; n > 0; --n) tail_ |= std::uint64_t(*p++) << (8 * ntail_++);
}

std::uint64_t SipHasher13::finish() const noexcept {
    SipHasher13 s = *this;
    std::uint64_t b = (std::uint64_t(s.length_ & 0xff) << 56) | s.tail_;
    s.compress(b);
    s.v2_ ^= 0xff;
    for (int i = 0; i < 3; ++i) {
        s.v0_ += s.v1_; s.v1_ = std::rotl(s.v1_, 13); s.v1_ ^= s.v0_; s.v0_ = std::rotl(s.v0_, 32);
        s.v2_ += s.v3_; s.v3_ = std::rotl(s.v3_, 16); s.v3_ ^= s.v2_;
        s.v0_ += s.v3_; s.v3_ = std::rotl(s.v3_, 21); s.v3_ ^= s.v0_;
        s.v2_ += s.v1_; s.v1_ = std::rotl(s.v1_, 17); s.v1_ ^= s.v2_; s.v2_ = std::rotl(s.v2_, 32);
    }
    return s.v0_ ^ s.v1_ ^ s.v2_ ^ s.v3_;
}

std::uint64_t qel_hash(const Any0_& value) {
    ValueBytes b = value.to_bytes();  // "not yet implemented" for layouts without a size
    std::uint64_t len = b.size();
    std::uint8_t prefix[8];
    std::memcpy(prefix, &len, 8);
    SipHasher13 h;
    h.write(prefix, 8);
    h.write(b.data(), b.size());
    return h.finish();
}

std::uint64_t standard_hash(std::span<const std::uint8_t> b) noexcept {
    const std::size_t n = b.size();
    if (n < 9) {
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (std::uint8_t c : b) h = (h ^ c) * 0x100000001b3ULL;
        return h;
    }
    auto mix = [](std::uint64_t x, std::uint64_t y) {
        unsigned __int128 p = static_cast<unsigned __int128>(x) * y;
        return static_cast<std::uint64_t>(p) ^ static_cast<std::uint64_t>(p >> 64);
    };
    const std::uint8_t* p = b.data();
    std::uint64_t s0 = 0x243f6a8885a308d3ULL, s1 = 0x13198a2e03707344ULL;
    if (n <= 16) {
        s0 ^= load_u64(p);
    } else {
        for (std::size_t o = 0; o < n - 16; o += 16) {
            std::uint64_t t = mix(s0 ^ load_u64(p + o), load_u64(p + o + 8) ^ 0xa4093822299f31d0ULL);
            s0 = s1;
            s1 = t;
        }
        s0 ^= load_u64(p + n - 16);
    }
    s1 ^= load_u64(p + n - 8);
    std::uint64_t h = mix(s1, s0) ^ n;
    return std::rotl(h * 0xf1357aea2e62a9c5ULL, 26);
}

}  // namespace qel::layout_types
