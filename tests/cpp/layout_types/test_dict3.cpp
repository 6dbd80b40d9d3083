// The hashed dict layout: key hash, key compaction, builder byte layout and lookups.
#include <gtest/gtest.h>

#include "../test_values.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/dict3.hpp"
#include "qel_functions/collections/compact.hpp"
#include "various/memory/dict3_builder.hpp"

using namespace qel::layout_types;
using namespace test_values;
using qel::qel_functions::collections::compact;
using qel::qel_functions::collections::try_compact;
using qel::various::memory::Dict3Builder;

namespace {

Bytes bytes_of(const std::optional<Any0_>& v) {
    if (!v) return {};
    const ValueBytes b = v->to_bytes();
    return Bytes(b.begin(), b.end());
}

Bytes bytes_of(const Dict3_& d) {
    const ValueBytes b = d.to_bytes();
    return Bytes(b.begin(), b.end());
}

Bytes from_hex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A builder over the given (key, value) encodings, read in place from the pool.
Dict3Builder builder_of(Pool& pool, std::initializer_list<std::pair<Bytes, Bytes>> pairs) {
    Dict3Builder b;
    for (const auto& [k, v] : pairs) EXPECT_TRUE(b.add_key_val_no_duplicate_key_check(pool(k), pool(v)).has_value());
    return b;
}

}  // namespace

TEST(Dict3KeyHash, RawBytesGiveTheFixedValues) {
    const std::pair<Bytes, std::uint64_t> cases[] = {
        {text("abc"), 0xe71fa2190541574bull},
        {{0x11, 0x01, 0x61}, 0x5b3f0c18b5aaa052ull},
        {text("abcdefghijk"), 0x9088f7152287323full},
        {text("abcdefghijklmnopqrstuvwxyz"), 0x2a9f4db54a49380bull},
        {{}, 0xcbf29ce484222325ull},
    };
    for (const auto& [bytes, hash] : cases) EXPECT_EQ(dict3_hash_bytes(bytes), hash) << bytes.size();
}

TEST(Compact, IntegersByValueStringsAndArraysToTheirShortestForm) {
    Pool pool;
    const std::pair<Bytes, Bytes> cases[] = {
        {i64(200), u8(200)},
        {i64(-200), i32(-200)},
        {i64(2147483648ll), u32(2147483648u)},
        {i64(INT32_MIN), i32(INT32_MIN)},
        {i64(-2147483649ll), i64(-2147483649ll)},
        {i64(4294967296ll), u64(4294967296ull)},
        {i128(static_cast<__int128>(1) << 64), i128(static_cast<__int128>(1) << 64)},
        {i128(-1), i8(-1)},
        {i128(static_cast<__int128>(1) << 63), u64(1ull << 63)},
        {i32(300), u32(300)},
        {u64(70000), u32(70000)},
        // Every width by value, Int8 included, so that a stored Int8 hashes like the probe 5.
        {i8(5), u8(5)},
        {i8(-5), i8(-5)},
        {str_long("abc"), str_short("abc")},
        {str_medium("abc"), str_short("abc")},
        {bytes_long("xy"), bytes_short("xy")},
        {array2({i64(5)}), array1({i64(5)})},
        {array1({u8(1), {2, 3, 0}, u8(2)}), array1({u8(1), u8(2)})},
        {dict1({str_short("a"), u8(1)}), dict1({str_short("a"), u8(1)})},
        {set1({u8(1)}), set1({u8(1)})},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(bytes_of(compact(pool(in))), out) << debug_form(pool(in));
    const std::string long_text(300, 'x');
    EXPECT_EQ(bytes_of(compact(pool(str_long(long_text)))), str_medium(long_text));
    EXPECT_FALSE(try_compact(pool(dict2({str_short("a"), u8(1)}))));
    EXPECT_FALSE(try_compact(pool(set2({u8(1)}))));
    EXPECT_THROW(compact(pool(set2({u8(1)}))), qel::Panic);
}

TEST(Dict3Builder, WritesTheLayoutByteForByte) {
    Pool pool;
    EXPECT_EQ(bytes_of(Dict3Builder().build()), from_hex("520314000000000000000000000000000101ffff"));
    const Dict3_ d = builder_of(pool, {{str_short("a"), u8(5)}, {str_short("e"), u8(6)}}).build();
    EXPECT_EQ(bytes_of(d), from_hex("520320000000000000000200000000000201ffff00051101614f051101654f06"));
    // The key keeps its given form; its hash is that of the compacted key.
    const Bytes stored = builder_of(pool, {{i64(5), str_short("x")}}).build_to_vec();
    EXPECT_EQ(Bytes(stored.begin() + 20, stored.begin() + 29), i64(5));
}

TEST(Dict3Builder, SlotCountsWidthsAndReservedSpace) {
    Pool pool;
    const std::pair<int, int> slots[] = {{0, 2}, {1, 2}, {2, 4}, {3, 8}, {5, 8}, {6, 16}, {11, 16}, {12, 32}, {22, 32}, {23, 64}};
    for (const auto& [keys, count] : slots) {
        Dict3Builder b;
        for (int i = 0; i < keys; ++i) ASSERT_TRUE(b.add_key_val_no_duplicate_key_check(pool(i32(i)), pool(u8(0))).has_value());
        const auto prepared = std::move(b).prepare();
        EXPECT_EQ(std::uint64_t{1} << prepared.num_hash_bits, static_cast<std::uint64_t>(count)) << keys;
        EXPECT_EQ(prepared.num_keys_present, static_cast<std::uint64_t>(keys));
    }
    // Pair bytes: the key StringShort "k" (3 bytes) and a byte string of the rest.
    const std::pair<std::size_t, std::uint8_t> widths[] = {{255, 1}, {256, 2}, {65535, 2}, {65536, 3}};
    for (const auto& [total, width] : widths) {
        const std::size_t payload = total - 3 - 9;  // a long byte string: header and u64 length
        Dict3Builder b;
        ASSERT_TRUE(b.add_key_val_no_duplicate_key_check(pool(str_short("k")), pool(bytes_long(std::string(payload, 'b')))).has_value());
        const auto prepared = std::move(b).prepare();
        EXPECT_EQ(prepared.key_value_data.size(), total);
        EXPECT_EQ(prepared.lookup_list_pointer_size, width) << total;
    }
    const std::pair<std::uint64_t, Bytes> reserved[] = {
        {1, {1}},
        {2, {2, 2}},
        {255, cat({{2, 255}, Bytes(253, 0)})},
        {256, cat({{3, 0, 1, 0, 0, 0, 0, 0, 0}, Bytes(247, 0)})},
    };
    for (const auto& [n, block] : reserved) {
        Dict3Builder b = builder_of(pool, {{str_short("a"), u8(5)}});
        b.set_reserved_space(n);
        Dict3Builder same = builder_of(pool, {{str_short("a"), u8(5)}});
        same.set_reserved_space(n);
        const Bytes vec = std::move(b).build_to_vec();
        const Bytes shelf = bytes_of(std::move(same).build());
        EXPECT_EQ(vec, shelf) << n;
        ASSERT_GE(vec.size(), block.size());
        EXPECT_EQ(Bytes(vec.end() - static_cast<std::ptrdiff_t>(block.size()), vec.end()), block) << n;
        std::uint64_t size = 0, keys = 0;
        std::memcpy(&size, vec.data() + 2, 8);
        std::memcpy(&keys, vec.data() + 10, 6);
        EXPECT_EQ(size, vec.size());
        EXPECT_EQ(keys, 1u);
    }
}

TEST(Dict3Builder, MinimumsRaiseOnlyAndOutOfRangeOnesAreRefused) {
    Pool pool;
    Dict3Builder b = builder_of(pool, {{str_short("a"), u8(5)}});
    ASSERT_TRUE(b.set_min_num_hash_bits(4).has_value());
    ASSERT_TRUE(b.set_min_lookup_list_pointer_size(3).has_value());
    EXPECT_FALSE(b.set_min_num_hash_bits(31).has_value());
    EXPECT_FALSE(b.set_min_lookup_list_pointer_size(9).has_value());
    const Dict3_ d = std::move(b).build();
    EXPECT_EQ(d.ptr()[16], 4);
    EXPECT_EQ(d.ptr()[17], 3);
    EXPECT_EQ(bytes_of(d.get("a")), u8(5));
    Dict3Builder small = builder_of(pool, {{str_short("a"), u8(5)}, {str_short("b"), u8(6)}});
    ASSERT_TRUE(small.set_min_num_hash_bits(1).has_value());
    EXPECT_EQ(std::move(small).prepare().num_hash_bits, 2);
    // A key without a hash is refused and leaves the builder as it was.
    Dict3Builder refusing;
    EXPECT_FALSE(refusing.add_key_val_no_duplicate_key_check(pool(dict2({str_short("a"), u8(1)})), pool(u8(1))).has_value());
    EXPECT_TRUE(refusing.key_value_data().empty());
}

TEST(Dict3Lookup, FindsKeysAcrossWidthsAndFormsAndStopsAtEmptySlots) {
    Pool pool;
    const Dict3_ ae = builder_of(pool, {{str_short("a"), u8(5)}, {str_short("e"), u8(6)}}).build();
    EXPECT_EQ(bytes_of(ae.get("a")), u8(5));
    EXPECT_EQ(bytes_of(ae.get("e")), u8(6));
    EXPECT_FALSE(ae.get("c"));
    EXPECT_EQ(bytes_of(ae.get(pool(str_long("e")))), u8(6));
    EXPECT_EQ(ae.num_keys_present(), 2u);
    EXPECT_FALSE(ae.is_empty());
    EXPECT_EQ(ae.pretty_print(0, false).first, "{'a': 5, 'e': 6}");

    const Dict3_ ints = builder_of(pool, {{i64(5), str_short("x")}, {i8(7), str_short("y")}, {array2({i64(1)}), str_short("z")}}).build();
    for (const Bytes& probe : {i64(5), i32(5), u8(5), i128(5)}) EXPECT_EQ(bytes_of(ints.get(pool(probe))), str_short("x"));
    EXPECT_EQ(bytes_of(ints.get(7)), str_short("y"));
    EXPECT_EQ(bytes_of(ints.get(pool(array1({i64(1)})))), str_short("z"));
    EXPECT_FALSE(ints.get(pool(dict2({str_short("a"), u8(1)}))));
    EXPECT_FALSE(ints.get(pool(set2({u8(1)}))));

    // A key added twice is stored and counted twice; the first one is found.
    const Dict3_ twice = builder_of(pool, {{str_short("k"), u8(1)}, {str_short("k"), u8(2)}}).build();
    EXPECT_EQ(twice.num_keys_present(), 2u);
    EXPECT_EQ(bytes_of(twice.get("k")), u8(1));

    const Dict3_ empty = Dict3Builder().build();
    EXPECT_TRUE(empty.is_empty());
    EXPECT_FALSE(empty.get("a"));
    EXPECT_EQ(empty.pretty_print(0, false).first, "{}");
}

TEST(Dict3Lookup, PassesTombstonesAndEndsAFullCycle) {
    Pool pool;
    // Slots 2 and 3 of the "a"/"e" example: "a" turned into a tombstone, "e" still found past it;
    // with every slot taken, a missing key ends after one cycle.
    Bytes tomb = from_hex("520320000000000000000200000000000201ffff00051101614f051101654f06");
    tomb[20] = 0xFE;
    EXPECT_EQ(bytes_of(Dict3_::at(pool(tomb).ptr_to_data().value()).get("e")), u8(6));
    EXPECT_FALSE(Dict3_::at(pool(tomb).ptr_to_data().value()).get("a"));
    Bytes full = from_hex("520320000000000000000200000000000201ffff00051101614f051101654f06");
    full[18] = 0;
    full[19] = 5;
    EXPECT_FALSE(Dict3_::at(pool(full).ptr_to_data().value()).get("c"));
    Bytes short_size = from_hex("520310000000000000000000000000000101ffff");
    EXPECT_THROW(Dict3_::at(pool(short_size).ptr_to_data().value()).get("a"), qel::Panic);
}
