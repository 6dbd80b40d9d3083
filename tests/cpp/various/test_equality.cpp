#include "various/equality.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>

#include "../test_values.hpp"

using namespace qel::various;
using namespace test_values;

namespace {

struct Case {
    const char* what;
    Bytes a, b;
    bool equal;
};

}  // namespace

TEST(SemanticEqual, EdgeCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Bytes no_fields = dict1({});
    const Bytes one_field = dict1({str_short("x"), i32(1)});
    const Bytes error = error_without_uid(dict1({str_short("what"), str_short("boom")}));
    const Case cases[] = {
        {"Int8 -1 and Int64 -1", i8(-1), i64(-1), true},
        {"UInt64 2^63 and Int64 -2^63", u64(1ULL << 63), i64(INT64_MIN), false},
        {"Int32 1 and Float64 within 1e-10", i32(1), f64(1.0000000000001), true},
        {"Float64 NaN and itself", f64(nan), f64(nan), false},
        {"Float32 and Float64 1.0: bytes only", f32(1.0f), f64(1.0), false},
        {"Float32 and Float32 with equal bytes", f32(1.5f), f32(1.5f), true},
        {"true and Int8 1", boolean(1), i8(1), true},
        {"true and Float64 1.0", boolean(1), f64(1.0), true},
        {"true and the string \"1\"", boolean(1), str_short("1"), false},
        {"false and true", boolean(0), boolean(1), false},
        {"short and long string", str_short("abc"), str_long("abc"), true},
        {"string and byte string", str_short("abc"), bytes_short("abc"), false},
        {"error value and itself", error, error, false},
        {"error value and an integer", error, i32(1), false},
        {"sets paired across widths", set1({i8(1), i64(2)}), set2({i32(2), u8(1)}), true},
        {"sets of different sizes", set1({i8(1), i8(2)}), set1({i8(1), i8(2), i8(2)}), false},
        {"array and set with the same members", array1({i8(1), i8(2)}), set1({i8(1), i8(2)}), false},
        {"dicts in different orders", dict1({str_short("a"), i8(1), str_short("b"), i8(2)}),
         dict2({str_long("b"), i64(2), str_short("a"), u32(1)}), true},
        {"dicts with one value changed", dict1({str_short("a"), i8(1), str_short("b"), i8(2)}),
         dict1({str_short("b"), i8(2), str_short("a"), i8(3)}), false},
        {"dicts: a key matching but not its value", dict1({str_short("a"), i8(1)}), dict1({str_short("a"), i8(2)}), false},
        {"float sets need the augmenting search", set1({f64(1.0), f64(1.00000000015)}),
         set1({f64(1.00000000008), f64(1.0)}), true},
        {"arrays across forms and widths", array1({i8(1), str_short("a")}), array2({i64(1), str_long("a")}), true},
        {"arrays in another order", array1({i8(1), i8(2)}), array1({i8(2), i8(1)}), false},
        {"arrays of different lengths", array1({i8(1)}), array1({i8(1), i8(1)}), false},
        {"nested containers", array1({set1({i8(1), i8(2)})}), array2({set2({i64(2), i32(1)})}), true},
        {"EntityUid and EntityUidFields without fields", entity_uid(), entity_uid_fields(no_fields), true},
        {"EntityUid and EntityUidFields with a field", entity_uid(), entity_uid_fields(one_field), false},
        {"EntityUidFields with other uids", entity_uid_fields(one_field), entity_uid_fields(one_field, Bytes(10, 0)), false},
        {"EntityUidFields with fields in other forms", entity_uid_fields(dict1({str_short("x"), i32(1), str_short("y"), nil()})),
         entity_uid_fields(dict2({str_long("y"), nil(), str_short("x"), i64(1)})), true},
        {"two EntityUid differing in uid", entity_uid(), entity_uid(Bytes(10, 0)), false},
        {"EntityLocalName differing only in the flag", entity_local_name(str_short("n"), 0), entity_local_name(str_short("n"), 1), true},
        {"EntityLocalName names across string forms", entity_local_name(str_short("n")), entity_local_name(str_long("n")), true},
        {"EntityLocalName and EntityLocalNameFields without fields", entity_local_name(str_short("n")),
         entity_local_name_fields(str_long("n"), dict2({})), true},
        {"EntityLocalNameFields with equal fields", entity_local_name_fields(i8(3), one_field),
         entity_local_name_fields(i64(3), dict2({str_long("x"), u8(1)}), 1), true},
        {"EntityUnidentified and EntityUnidentifiedFields without fields", entity_unidentified(),
         entity_unidentified_fields(no_fields), true},
        {"EntityUnidentifiedFields with other tokens", entity_unidentified_fields(one_field),
         entity_unidentified_fields(one_field, kOtherToken), false},
        {"two EntityUnidentified with other tokens", entity_unidentified(), entity_unidentified(kOtherToken), false},
        {"EntityUid and EntityUnidentifiedFields", entity_uid(), entity_unidentified_fields(no_fields), false},
        {"effect instances compare their entities", fx_instance(entity_unidentified()),
         fx_instance(entity_unidentified_fields(no_fields)), true},
        {"times by their bytes", time_ticks(5), time_ticks(5), true},
        {"a time and an integer of the same ticks", time_ticks(5), i64(5), false},
        {"graph references with the same bytes", graph_ref(1, 8), graph_ref(1, 8), true},
        {"graph references into a graph that is not loaded", graph_ref(1, 8), graph_ref(1, 9), false},
        {"a graph reference and a value", graph_ref(1, 8), i32(7), false},
        {"a lazy value that cannot be evaluated", lazy(i32(1), nil()), i32(1), false},
        {"Nil and Nil", nil(), nil(), true},
    };
    for (const Case& c : cases) {
        Pool pool;
        Any0_ a = pool(c.a), b = pool(c.b);
        EXPECT_EQ(semantic_equal(a, b), c.equal) << c.what;
        EXPECT_EQ(semantic_equal(b, a), c.equal) << c.what << " (swapped)";
    }
}

TEST(SemanticEqual, ContainersComparedByBytesFirst) {
    // Byte-equal encodings are equal at once, before any member is read: an error inside a set
    // would otherwise make the set unequal to itself.
    Pool pool;
    const Bytes error = error_without_uid(dict1({}));
    EXPECT_TRUE(semantic_equal(pool(set1({error})), pool(set1({error}))));
    EXPECT_FALSE(semantic_equal(pool(set1({error})), pool(set2({error}))));
}

TEST(SemanticEqual, InvalidBooleanStops) {
    Pool pool;
    Any0_ bad = pool(boolean(2)), one = pool(i32(1));
    EXPECT_EQ(panic_text([&] { semantic_equal(bad, one); }), "Invalid encoding for Bool instance encountered in to_native()");
    EXPECT_EQ(panic_text([&] { semantic_equal(one, bad); }), "Invalid encoding for Bool instance encountered in to_native()");
}

// The recursive search as it is defined, recording the pairs it tries.
namespace {

bool reference_augment(std::size_t i, const std::vector<std::vector<bool>>& fits, std::vector<std::uint8_t>& visited,
                       std::vector<std::size_t>& paired, std::vector<std::pair<std::size_t, std::size_t>>& trials) {
    for (std::size_t j = 0; j < fits.size(); ++j) {
        if (visited[j]) continue;
        trials.emplace_back(i, j);
        if (!fits[i][j]) continue;
        visited[j] = 1;
        if (paired[j] == unordered_values_match::kUnpaired || reference_augment(paired[j], fits, visited, paired, trials)) {
            paired[j] = i;
            return true;
        }
    }
    return false;
}

}  // namespace

TEST(UnorderedValuesMatch, TriesPairsInTheOrderOfTheRecursiveSearch) {
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        const std::size_t n = rng() % 8;
        std::vector<std::vector<bool>> fits(n, std::vector<bool>(n));
        const unsigned density = 1 + rng() % 4;  // sparse to dense
        for (auto& row : fits)
            for (std::size_t j = 0; j < n; ++j) row[j] = rng() % 5 < density;

        std::vector<std::pair<std::size_t, std::size_t>> want, got;
        bool want_equal = true;
        {
            std::vector<std::size_t> paired(n, unordered_values_match::kUnpaired);
            for (std::size_t i = 0; i < n && want_equal; ++i) {
                std::vector<std::uint8_t> visited(n);
                want_equal = reference_augment(i, fits, visited, paired, want);
            }
        }
        bool got_equal = unordered_values_match::perfect_match(n, [&](std::size_t i, std::size_t j) {
            got.emplace_back(i, j);
            return bool(fits[i][j]);
        });
        ASSERT_EQ(got_equal, want_equal) << "round " << round;
        ASSERT_EQ(got, want) << "round " << round;
    }
}

TEST(UnorderedValuesMatch, LongAugmentingPaths) {
    // When everything fits, element i takes R0 and pushes each earlier element one place along:
    // a path as long as the list, walked without recursion.
    const std::size_t n = 1000;
    std::size_t calls = 0;
    bool ok = unordered_values_match::perfect_match(n, [&](std::size_t, std::size_t) {
        ++calls;
        return true;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(calls, n * (n + 1) / 2);  // one new fit per frame of each path
}
