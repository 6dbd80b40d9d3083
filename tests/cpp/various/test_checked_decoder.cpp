#include <gtest/gtest.h>

#include <vector>

#include "various/bytes_to_qel_value.hpp"

using namespace qel::various;
using Bytes = std::vector<std::uint8_t>;

namespace {

const BinaryDecodeLimits kPeer{67108864, 64, 100000};

std::string outcome(const Bytes& b, const BinaryDecodeLimits& limits = kPeer) {
    auto r = validate_qel_value(b, limits);
    if (!r) return r.error().to_string();
    if (*r < b.size()) return "TrailingBytes " + std::to_string(*r);
    return "ok " + std::to_string(*r);
}

Bytes nested_arrays(int levels, bool innermost_holds_nil) {
    Bytes v = innermost_holds_nil ? Bytes{40, 2, 7, 0} : Bytes{40, 0};
    for (int i = 1; i < levels; ++i) {
        Bytes outer = {40, static_cast<std::uint8_t>(v.size())};
        outer.insert(outer.end(), v.begin(), v.end());
        v = outer;
    }
    return v;
}

Bytes nils_in_array2(std::size_t count) {
    Bytes b = {41};
    std::uint64_t len = 2 * count;
    for (int k = 0; k < 8; ++k) b.push_back(static_cast<std::uint8_t>(len >> (8 * k)));
    for (std::size_t i = 0; i < count; ++i) { b.push_back(7); b.push_back(0); }
    return b;
}

}  // namespace

TEST(CheckedDecoder, Outcomes) {
    Bytes long_bytes_lie = {22, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    struct Case { Bytes in; std::string want; };
    const Case cases[] = {
        {{}, "EmptyInput"},
        {{255}, "StoredElsewhere"},
        {{7}, R"(Truncated { context: "fixed-size value", needed: 2, available: 1 })"},
        {{7, 0}, "ok 2"},
        {{7, 0, 0}, "TrailingBytes 2"},
        {{8, 2}, "InvalidBoolean(2)"},
        {{0, 5}, "UnknownHeader { first: 0, second: Some(5) }"},
        {{0}, "UnknownHeader { first: 0, second: None }"},
        {{57, 0}, "UnknownHeader { first: 57, second: Some(0) }"},
        {{96, 0}, "UnsupportedLayout { first: 96, second: Some(0) }"},
        {{66}, R"(Truncated { context: "two-byte header", needed: 2, available: 1 })"},
        {{66, 1}, "UnsupportedLayout { first: 66, second: Some(1) }"},
        {{70, 99}, "UnknownHeader { first: 70, second: Some(99) }"},
        {{17, 2, 0xC3, 0x28}, "InvalidUtf8"},
        {{19, 3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'}, "ok 12"},
        {{36, 6, 7, 0, 7, 0, 7, 0}, "InvalidDictionaryPairing"},
        {{36, 8, 7, 0, 7, 0, 7, 0, 7, 0}, "ok 10"},
        {{40, 5, 7, 0, 7}, R"(InvalidLength { context: "Array1", declared: 5, available: 3 })"},
        {long_bytes_lie, R"(InvalidLength { context: "BytesLong", declared: 18446744073709551615, available: 9 })"},
        {{44, 1, 2, 3, 4, 5, 40, 0}, "UnsupportedLayout { first: 40, second: Some(0) }"},
        {{44, 1, 2, 3, 4, 5, 0, 0}, "UnknownHeader { first: 0, second: Some(0) }"},
        {{69, 32, 1, 2}, "UnsupportedLayout { first: 32, second: Some(1) }"},
        {{75, 6, 17, 1, 'x'}, "ok 5"},
        {{75, 6, 20, 0}, "UnsupportedLayout { first: 20, second: Some(0) }"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.in), c.want);
}

TEST(CheckedDecoder, Limits) {
    EXPECT_EQ(outcome(nested_arrays(65, false)), "ok 130");
    EXPECT_EQ(outcome(nested_arrays(65, true)), "NestingLimitExceeded { maximum: 64 }");
    EXPECT_EQ(outcome(nils_in_array2(99999)), "ok " + std::to_string(9 + 2 * 99999));
    EXPECT_EQ(outcome(nils_in_array2(100000)), "ValueLimitExceeded { maximum: 100000 }");
    Bytes big(67108865, 0);
    EXPECT_EQ(outcome(big), "RecordTooLarge { actual: 67108865, maximum: 67108864 }");
}

TEST(CheckedDecoder, DecodesInlineValuesAndRefusesTrailingBytes) {
    Bytes nil = {7, 0};
    auto r = bytes_to_qel_value_nested_checked(nil, kPeer);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->variant(), qel::layout_types::Any0Variant::Nil);
    auto t = bytes_to_qel_value_nested_checked(Bytes{7, 0, 0}, kPeer);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().to_string(), "TrailingBytes { consumed: 2, total: 3 }");
}
