#include "various/lookup_key_equal.hpp"

#include <gtest/gtest.h>

#include "../test_values.hpp"

using namespace qel::various;
using namespace test_values;

TEST(LookupKeyEqual, Rules) {
    struct Case {
        const char* what;
        Bytes a, b;
        bool equal;
    };
    const __int128 minus_one = -1;
    const Case cases[] = {
        {"Int32 5 and UInt64 5", i32(5), u64(5), true},
        {"Int32 5 and Float64 5.0", i32(5), f64(5.0), true},
        {"Float64 5.00000000001 and Int32 5", f64(5.00000000001), i32(5), true},
        {"Float64 5.0000001 and Int32 5", f64(5.0000001), i32(5), false},
        {"Int8 -1 and Int64 -1", i8(-1), i64(-1), true},
        {"Int8 -1 and Int128 -1", i8(-1), i128(minus_one), true},
        {"Int8 -1 and UInt8 255", i8(-1), u8(255), false},
        {"Int8 -1 and UInt64 max", i8(-1), u64(UINT64_MAX), false},
        {"Int128 2^64-1 and UInt64 max", i128((__int128(1) << 64) - 1), u64(UINT64_MAX), true},
        {"UInt64 2^63 and Int64 max", u64(1ULL << 63), i64(INT64_MAX), false},
        {"UInt64 2^63 and Int64 min", u64(1ULL << 63), i64(INT64_MIN), false},
        {"Int128 and Float64", i128(3), f64(3.0), true},
        {"true and UInt8 1", boolean(1), u8(1), true},
        {"true and Float64 1.0", boolean(1), f64(1.0), true},
        {"true and true", boolean(1), boolean(1), true},
        {"false and Int64 0", boolean(0), i64(0), true},
        {"true and the string \"1\"", boolean(1), str_short("1"), false},
        {"true and the Int32 1 in a graph that is not loaded", boolean(1), graph_ref(3, 0), false},
        {"short and medium string", str_short("abc"), str_medium("abc"), true},
        {"short and long string", str_short("abc"), str_long("abc"), true},
        {"strings with other texts", str_short("abc"), str_long("abd"), false},
        {"byte string and string", bytes_short("abc"), str_short("abc"), false},
        {"byte strings across forms", bytes_short("abc"), bytes_long("abc"), true},
        {"two Float32 with equal bytes", f32(2.5f), f32(2.5f), true},
        {"Float32 0.0 and -0.0", f32(0.0f), f32(-0.0f), false},
        {"Float64 0.0 and -0.0", f64(0.0), f64(-0.0), true},
        {"a number and a string", i32(1), str_short("\x0a"), false},
        {"two entities by bytes", entity_uid(), entity_uid(), true},
        {"two sets are not paired here", set1({i8(1), i8(2)}), set1({i8(2), i8(1)}), false},
        {"graph references with the same bytes", graph_ref(1, 8), graph_ref(1, 8), true},
        {"graph references to other atoms of an unloaded graph", graph_ref(1, 8), graph_ref(1, 16), false},
    };
    for (const Case& c : cases) {
        Pool pool;
        Any0_ a = pool(c.a), b = pool(c.b);
        EXPECT_EQ(lookup_key_equal(a, b), c.equal) << c.what;
        EXPECT_EQ(lookup_key_equal(b, a), c.equal) << c.what << " (swapped)";
    }
}

TEST(LookupKeyEqual, SameGraphReferenceIsEqualWithoutItsGraph) {
    Pool pool;
    Any0_ r = pool(graph_ref(9, 40));
    EXPECT_TRUE(lookup_key_equal(r, r));
    EXPECT_FALSE(resolve_graph_ref(*r.as<qel::layout_types::GraphRef_>()).has_value());
}

TEST(LookupKeyEqual, InvalidBooleanStops) {
    Pool pool;
    for (const Bytes& other : {boolean(1), i32(1), str_short("x")}) {
        Any0_ bad = pool(boolean(7)), o = pool(other);
        EXPECT_EQ(panic_text([&] { lookup_key_equal(bad, o); }), "Invalid encoding for Bool instance encountered in to_native()");
        EXPECT_EQ(panic_text([&] { lookup_key_equal(o, bad); }), "Invalid encoding for Bool instance encountered in to_native()");
    }
    const Bytes implicit = {73, 0, 0};
    Any0_ it = pool(implicit);
    EXPECT_EQ(panic_text([&] { lookup_key_equal(it, it); }), "not yet implemented");
}
