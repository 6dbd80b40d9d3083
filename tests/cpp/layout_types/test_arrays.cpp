// The array forms through their native handles and the union: counts, element access, the
// fixed-stride and indexed iterator modes, skipping, compaction and the checks of bytes from outside.
#include <gtest/gtest.h>

#include <vector>

#include "layout_types/array_iterators.hpp"
#include "layout_types/layout_handle.hpp"
#include "qel_functions/collections/canonical_compact.hpp"
#include "../test_values.hpp"

using namespace qel::layout_types;
using namespace test_values;
namespace coll = qel::qel_functions::collections;

namespace {

Bytes bytes_of(const Any0_& v) {
    ValueBytes b = v.to_bytes();
    return Bytes(b.begin(), b.end());
}

Array_ array(Pool& pool, Bytes b) { return *pool(std::move(b)).narrow<Array_>(); }

std::vector<Bytes> elements(ArrayIterator it) {
    std::vector<Bytes> out;
    while (auto v = it.next()) out.push_back(bytes_of(*v));
    return out;
}

Bytes sized(std::initializer_list<std::uint8_t> head, std::initializer_list<Bytes> rest) {
    Bytes b(head);
    for (const Bytes& r : rest) b.insert(b.end(), r.begin(), r.end());
    const std::uint64_t n = b.size();
    std::memcpy(b.data() + 2, &n, 6);
    return b;
}

// An Array5 with the given UInt8 offsets over the data region.
Bytes array5_u8(const Bytes& offsets, const Bytes& data) {
    Bytes a4 = sized({42, 32, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 79}, {offsets});
    Bytes b = sized({42, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {a4, data});
    const std::uint64_t start = 14 + a4.size();
    std::memcpy(b.data() + 8, &start, 6);
    return b;
}

}  // namespace

TEST(Arrays, EveryFormCountsAndWalksItsElements) {
    Pool pool;
    const std::vector<Bytes> want = {i32(1), str_short("ab"), nil()};
    std::vector<Any0_> values;
    for (const Bytes& w : want) values.push_back(pool(w));
    const Array_ forms[] = {
        array(pool, array1({i32(1), {1}, str_short("ab"), {2, 2}, nil()})),
        *Any0_::from(Array2_::from_iterator(values)).narrow<Array_>(),
        *Any0_::from(Array3_::from_iterator(values)).narrow<Array_>(),
        *Any0_::from(Array5_::from_iterator(values)).narrow<Array_>(),
    };
    for (const Array_& a : forms) {
        EXPECT_EQ(a.length(), 3u);
        EXPECT_FALSE(a.is_empty());
        EXPECT_EQ(elements(a.into_iter()), want);
        EXPECT_EQ(elements(a.skip(1).into_iter()), (std::vector<Bytes>{want[1], want[2]}));
        EXPECT_EQ(a.skip(3).to_bytes().size(), 2u);  // the empty Array1
        EXPECT_EQ(a.iter_ptr().has_value(), a.which() != ArrayMember::Array5);
    }
}

TEST(Arrays, NthCountsFromEitherEnd) {
    Pool pool;
    Array1_ a = *pool(array1({i32(1), {2, 3, 0}, i32(2), i32(3)})).as<Array1_>();
    const std::pair<std::int64_t, std::optional<Bytes>> cases[] = {
        {0, i32(1)}, {2, i32(3)}, {3, std::nullopt}, {-1, i32(3)}, {-3, i32(1)}, {-4, std::nullopt}, {INT64_MIN, std::nullopt},
    };
    for (const auto& [i, expected] : cases) {
        auto got = a.nth(i);
        ASSERT_EQ(got.has_value(), expected.has_value()) << i;
        if (got) EXPECT_EQ(bytes_of(*got), *expected) << i;
    }
    EXPECT_TRUE(a.contains(pool(i32(2))));
    EXPECT_FALSE(a.contains(pool(i64(2))));  // byte for byte only
}

TEST(Arrays, CompactedDropsFillerOnlyWhenThereIsSome) {
    Pool pool;
    Array1_ with_filler = *pool(array1({{2, 3, 0}, i32(0)})).as<Array1_>();
    EXPECT_EQ(with_filler.length(), 1u);
    EXPECT_EQ(bytes_of(to_any0(with_filler.compacted())), (Bytes{40, 5, 10, 0, 0, 0, 0}));
    Array1_ plain = *pool(array1({i32(0)})).as<Array1_>();
    EXPECT_EQ(plain.compacted().to_bytes().data(), plain.ptr());  // the same value, nothing copied
    Any0_ only_filler = pool(array1({{3, 9, 0, 0, 0, 0, 0, 0, 0}}));
    EXPECT_TRUE(only_filler.narrow<Array_>()->is_empty());
    EXPECT_EQ(bytes_of(to_any0(only_filler.as<Array1_>()->compacted())), (Bytes{40, 0}));
}

TEST(Arrays, FixedStrideModeRebuildsEachElement) {
    Pool pool;
    std::vector<Any0_> strings = {pool(str_short("a")), pool(str_short("bc"))};
    Array4_ a = *Array4_::from_iterator(strings);
    EXPECT_EQ(bytes_of(Any0_::from(a)), (Bytes{42, 32, 20, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 17, 1, 'a', 0, 2, 'b', 'c'}));
    EXPECT_EQ(elements(a.iter4()), (std::vector<Bytes>{str_short("a"), str_short("bc")}));
    EXPECT_EQ(bytes_of(*a.get(1)), str_short("bc"));
    EXPECT_FALSE(a.get(2));
    EXPECT_TRUE(a.contains(pool(str_short("a"))));

    // Stride 0: nothing, however far the total size says the slots go.
    Bytes zero = {42, 32, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(elements(pool(zero).as<Array4_>()->iter4()).empty());
    Bytes lying = zero;
    lying[2] = 20;
    lying.resize(20);
    EXPECT_TRUE(elements(pool(lying).as<Array4_>()->iter4()).empty());
}

TEST(Arrays, Array4RefusesMixedHeadersAndHeaderOnlyValues) {
    Pool pool;
    std::vector<Any0_> mixed = {pool(u8(1)), pool(u8(2)), pool(i32(3))};
    EXPECT_EQ(Array4_::from_iterator(mixed).error(),
              "Array4 requires all elements to have the same layout type. Element at index 2 has a different type "
              "than element 0.");
    std::vector<Any0_> ellipses = {pool({47, 2}), pool({47, 2})};
    EXPECT_FALSE(Array4_::from_iterator(ellipses).has_value());
    // Two-byte headers are stored as they are.
    std::vector<Any0_> decimals = {pool({92, 0, 10, 1, 0, 0, 0}), pool({92, 1, 10, 2, 0, 0, 0})};
    Array4_ d = *Array4_::from_iterator(decimals);
    EXPECT_EQ(d.ptr()[12], 0);
    EXPECT_EQ(d.ptr()[13], 92);
    EXPECT_EQ(d.stride(), 6u);
}

TEST(Arrays, IndexedModeFollowsTheOffsets) {
    Pool pool;
    // The data region holds b at 0 and a at 2; the offsets name a first.
    Array5_ a = *pool(array5_u8({2, 0}, cat({u8('b'), u8('a')}))).as<Array5_>();
    EXPECT_EQ(a.length(), 2u);
    EXPECT_EQ(elements(a.iter()), (std::vector<Bytes>{u8('a'), u8('b')}));
    EXPECT_EQ(*a.offset_at_no_alloc(0), 2u);
    EXPECT_FALSE(a.offset_at_no_alloc(2));
    EXPECT_EQ(a.repr(), "[97, 98]");
    EXPECT_NE(a.offset_list().ptr(), a.offsets().ptr());

    // Offsets that are no unsigned integers end the walk at once.
    Bytes int_offsets = array5_u8({0}, u8(1));
    int_offsets[27] = 9;  // Int8
    EXPECT_TRUE(elements(pool(int_offsets).as<Array5_>()->iter()).empty());

    // The offset width follows the data size alone.
    std::vector<Any0_> small = {pool(str_short(std::string(253, 'x')))};
    std::vector<Any0_> large = {pool(str_short(std::string(254, 'x')))};
    EXPECT_EQ(Array5_::from_iterator(small).ptr()[27], 79);
    EXPECT_EQ(Array5_::from_iterator(large).ptr()[27], 13);
    // Converting another form keeps the elements and their order.
    Array5_ converted = coll::to_array5(*pool(array1({i32(1), {1}, nil()})).narrow<Array_>());
    EXPECT_EQ(elements(converted.iter()), (std::vector<Bytes>{i32(1), nil()}));
}

TEST(Arrays, Array3PadsEverySlotWithOneFillerBlock) {
    Pool pool;
    std::vector<Any0_> v = {pool(i32(1)), pool(i8(3)), pool(u32(7))};
    Array3_ a = Array3_::from_iterator(v);
    EXPECT_EQ(a.stride(), 5u);
    // The Int8 is 3 bytes short of the stride: one SpaceU8 block of 3; one byte short: the byte 1.
    EXPECT_EQ(bytes_of(Any0_::from(a)), sized({42, 16, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0}, {i32(1), i8(3), {2, 3, 0}, u32(7)}));
    std::vector<Any0_> one_short = {pool(i32(1)), pool({92, 0, 10, 1, 0, 0, 0}), pool(u32(2))};
    Array3_ b = Array3_::from_iterator(one_short);
    EXPECT_EQ(b.stride(), 7u);
    EXPECT_EQ(b.ptr()[12 + 5], 2);
    EXPECT_EQ(b.ptr()[12 + 7 + 7 + 5], 2);
    EXPECT_EQ(b.length(), 3u);
    std::vector<Any0_> wide = {pool(str_medium(std::string(300, 'y'))), pool(nil())};
    Array3_ w = Array3_::from_iterator(wide);
    EXPECT_EQ(w.ptr()[12 + w.stride() + 2], 3);  // SpaceU64 after the Nil
    EXPECT_EQ(elements(Any0_::from(w).narrow<Array_>()->into_iter()).size(), 2u);
    EXPECT_EQ(bytes_of(*w.get(1)), nil());
}

TEST(CanonicalCompact, IntegersFloatsTextsAndContainers) {
    Pool pool;
    const std::pair<Bytes, Bytes> cases[] = {
        {i8(5), i32(5)},
        {i64(5), i32(5)},
        {u32(5), i32(5)},
        {u32(3000000000u), i64(3000000000)},
        {i64(INT64_MIN), i64(INT64_MIN)},
        {u64(std::uint64_t{1} << 63), i128(static_cast<__int128>(std::uint64_t{1} << 63))},
        {f32(1.5f), f64(1.5)},
        {str_long(std::string(300, 's')), str_medium(std::string(300, 's'))},
        {str_medium("ab"), str_short("ab")},
        {nil(), nil()},
        // An Array2 is rebuilt with its elements compacted; an Array1 only loses its filler.
        {array2({i8(5)}), array1({i32(5)})},
        {array1({i8(5)}), array1({i8(5)})},
        {array1({{1}, i8(5)}), array1({i8(5)})},
        {dict2({str_short("k"), i8(1)}), dict1({str_short("k"), i32(1)})},
        {set2({u8(1)}), set1({i32(1)})},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(bytes_of(coll::canonical_compact(pool(in))), out);
    EXPECT_EQ(bytes_of(to_any0(coll::canonical_compact_array(*pool(array1({i8(5)})).narrow<Array_>()))),
              (Bytes{40, 5, 10, 5, 0, 0, 0}));
    Bytes medium_bytes = {21};
    put(medium_bytes, std::uint16_t{300});
    medium_bytes.resize(medium_bytes.size() + 300, 'b');
    EXPECT_EQ(coll::canonical_compact(pool(medium_bytes)).variant(), Any0Variant::BytesLong);
}

TEST(CheckedSizes, ArraysFromOutsideMustKeepEveryElementInside) {
    const Bytes good4 = {42, 32, 17, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 79, 1, 2, 3};
    EXPECT_EQ(*checked_nested_sizes(good4), 17u);
    // An Array4 whose strings claim more than their slots, nested in an Array1.
    const Bytes bad4 = {42, 32, 16, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 17, 5, 'a'};
    EXPECT_FALSE(checked_nested_sizes(array1({bad4})).has_value());
    // Array4 elements are checked inside too: an Array1 element with a filler that overruns.
    const Bytes nested_bad = {42, 32, 18, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 40, 2, 2, 9, 0};
    EXPECT_EQ(checked_nested_sizes(nested_bad).error(), "space block exceeds array boundary");
    // Offsets in any order, gaps in the data region: accepted.
    Bytes gaps = array5_u8({3, 0}, cat({u8(1), {1}, u8(2)}));
    EXPECT_EQ(*checked_nested_sizes(gaps), gaps.size());
    // Thousands of offsets into one long string: checking each would cost the product of the two.
    const Bytes text = str_short(std::string(200, 't'));
    EXPECT_EQ(checked_nested_sizes(array5_u8(Bytes(2000, 0), text)).error(), "Qel value is nested too deeply to check");
    Bytes distinct_offsets;
    for (int k = 0; k < 100; ++k) distinct_offsets.push_back(static_cast<std::uint8_t>(2 * k));
    Bytes small_values;
    for (int k = 0; k < 100; ++k) small_values.insert(small_values.end(), {79, static_cast<std::uint8_t>(k)});
    EXPECT_TRUE(checked_nested_sizes(array5_u8(distinct_offsets, small_values)).has_value());
    // An Array3 of stride 0 with slots after it.
    EXPECT_FALSE(checked_nested_sizes(Bytes{42, 16, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0}).has_value());
}

TEST(Arrays, TotalsBeyond48BitsPanicInsteadOfBeingCut) {
    // Headers that only claim their size: nothing past them is read before the refusal.
    Pool pool;
    Bytes huge = {19};
    put(huge, std::uint64_t{1} << 40);
    Bytes large = {19};
    put(large, std::uint64_t{1} << 31);  // its stride fits 32 bits; 2^17 of them do not fit 48
    const std::vector<Any0_> one_huge = {pool(huge)};
    const std::vector<Any0_> many_large(std::size_t{1} << 17, pool(large));
    for (const auto* values : {&one_huge, &many_large}) {
        EXPECT_TRUE(panic_text([&] { Array3_::from_iterator(*values); }).starts_with("Array3 total size does not fit in 48 bits"));
        EXPECT_TRUE(panic_text([&] { (void)Array4_::from_iterator(*values); }).starts_with("Array4 total size does not fit in 48 bits"));
    }
    EXPECT_TRUE(panic_text([&] { Array5_::from_iterator(many_large); }).starts_with("Array5 total size does not fit in 48 bits"));
}
