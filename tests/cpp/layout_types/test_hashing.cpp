#include "layout_types/hashing.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace qel::layout_types;

namespace {
std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
}  // namespace

TEST(Hashing, StandardHashKnownValues) {
    EXPECT_EQ(standard_hash({}), 0xcbf29ce484222325ULL);
    EXPECT_EQ(standard_hash(bytes_of("abc")), 0xe71fa2190541574bULL);
    EXPECT_EQ(standard_hash(bytes_of("abcdefghij")), 0x7f8c835a73d2ca90ULL);
    EXPECT_EQ(standard_hash(bytes_of("abcdefghijklmnopqrstuvwxyz")), 0x2a9f4db54a49380bULL);
}

TEST(Hashing, SipHash13MatchesTheReferenceAndIsPieceIndependent) {
    // SipHash-1-3 of the empty input under zero keys.
    SipHasher13 empty;
    EXPECT_EQ(empty.finish(), 0xd1fba762150c532cULL);
    std::vector<std::uint8_t> data(37);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13 + 1);
    SipHasher13 whole;
    whole.write(data.data(), data.size());
    for (std::size_t cut = 0; cut <= data.size(); cut += 3) {
        SipHasher13 parts;
        parts.write(data.data(), cut);
        parts.write(data.data() + cut, data.size() - cut);
        EXPECT_EQ(parts.finish(), whole.finish()) << cut;
    }
}

TEST(Hashing, QelHashHashesTheEncoding) {
    const std::vector<std::uint8_t> i32 = {10, 5, 0, 0, 0}, i64 = {11, 5, 0, 0, 0, 0, 0, 0, 0};
    std::uint64_t a = qel_hash(qel_value_from_pointer_no_copy(i32.data()));
    std::uint64_t b = qel_hash(qel_value_from_pointer_no_copy(i64.data()));
    EXPECT_NE(a, b);
    const std::vector<std::uint8_t> i32_again = i32;
    EXPECT_EQ(a, qel_hash(qel_value_from_pointer_no_copy(i32_again.data())));
    // Length prefix and encoding, hashed as one stream.
    SipHasher13 h;
    const std::uint8_t len[8] = {5};
    h.write(len, 8);
    h.write(i32.data(), i32.size());
    EXPECT_EQ(a, h.finish());
}
