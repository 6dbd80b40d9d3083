#include "union_types/type_int.hpp"

#include <gtest/gtest.h>

#include "../test_values.hpp"

using namespace qel::layout_types;
namespace tv = test_values;

namespace {
Int_ int_of(tv::Pool& pool, tv::Bytes b) { return *pool(std::move(b)).to_Int(); }
constexpr __int128 k2_63 = static_cast<__int128>(1) << 63;
constexpr __int128 k2_64 = static_cast<__int128>(1) << 64;
}  // namespace

TEST(IntUnion, WidthConversions) {
    tv::Pool pool;
    struct Case {
        tv::Bytes encoding;
        std::optional<std::int64_t> i64;
        std::optional<std::uint64_t> u64;
        const char* repr;
    };
    const Case cases[] = {
        {tv::i128(k2_63), std::nullopt, 1ULL << 63, "9223372036854775808"},
        {tv::i128(-k2_63), INT64_MIN, std::nullopt, "-9223372036854775808"},
        {tv::i128(k2_64), std::nullopt, std::nullopt, "18446744073709551616"},
        {tv::i128(k2_64 - 1), std::nullopt, UINT64_MAX, "18446744073709551615"},
        {tv::u64(1ULL << 63), std::nullopt, 1ULL << 63, "9223372036854775808"},
        {tv::i8(-128), -128, std::nullopt, "-128"},
        {tv::i32(-1), -1, std::nullopt, "-1"},
        {tv::i64(0), 0, 0, "0"},
        {tv::u8(255), 255, 255, "255"},
        {tv::u32(4294967295u), 4294967295LL, 4294967295ULL, "4294967295"},
    };
    for (const auto& c : cases) {
        Int_ i = int_of(pool, c.encoding);
        EXPECT_EQ(i.to_i64(), c.i64) << c.repr;
        EXPECT_EQ(i.to_u64(), c.u64) << c.repr;
        EXPECT_EQ(i.repr(), c.repr);
    }
    EXPECT_TRUE(int_of(pool, tv::i8(-128)).to_i128() == -128);
    EXPECT_TRUE(int_of(pool, tv::u64(UINT64_MAX)).to_i128() == k2_64 - 1);
}

TEST(IntUnion, BackToTheSameLayoutAndDebugText) {
    tv::Pool pool;
    for (const tv::Bytes& b : {tv::i8(-1), tv::u32(7), tv::u64(5), tv::u8(3), tv::i128(-2)}) {
        Any0_ back = int_of(pool, b).to_Any0();
        auto bytes = back.to_bytes();
        EXPECT_EQ(tv::Bytes(bytes.begin(), bytes.end()), b);
        EXPECT_EQ(back.variant(), pool(b).variant());
    }
    EXPECT_EQ(int_of(pool, tv::u32(5)).debug_text(), "UInt32(5)");
    EXPECT_EQ(int_of(pool, tv::i8(-128)).debug_text(), "Int8(-128)");
}
