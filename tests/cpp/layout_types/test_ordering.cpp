#include "layout_types/ordering.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "../test_values.hpp"

using namespace qel::layout_types;
using namespace test_values;

TEST(CompareValuesRs, Orders) {
    using O = std::strong_ordering;
    struct Case {
        const char* what;
        Bytes a, b;
        O want;
    };
    const Case cases[] = {
        {"Int64 -1 < UInt32 1", i64(-1), u32(1), O::less},
        {"UInt32 1 > Int64 -1", u32(1), i64(-1), O::greater},
        {"UInt64 2^63 > Int64 5", u64(1ULL << 63), i64(5), O::greater},
        {"Int8 -1 == Int32 -1", i8(-1), i32(-1), O::equal},
        {"Int64 min < UInt64 0", i64(INT64_MIN), u64(0), O::less},
        {"Float64 and Float64", f64(1.5), f64(2.5), O::less},
        {"Float64 0.0 == -0.0", f64(0.0), f64(-0.0), O::equal},
        {"Float64 and an integer", f64(2.5), i32(2), O::greater},
        {"an integer and Float64", u64(3), f64(3.0), O::equal},
        {"times by signed ticks", time_ticks(-5), time_ticks(3), O::less},
        {"dates: year first", date(2000, 12, 31), date(2001, 1, 1), O::less},
        {"dates: negative years", date(-44, 3, 15), date(1, 1, 1), O::less},
        {"dates: then the day", date(2001, 1, 2), date(2001, 1, 1), O::greater},
        {"\"ab\" < \"abc\"", str_short("ab"), str_short("abc"), O::less},
        {"\"b\" > \"abc\"", str_short("b"), str_long("abc"), O::greater},
        {"short \"abc\" == long \"abc\"", str_short("abc"), str_long("abc"), O::equal},
        {"bytes compare unsigned", str_short("\xc3\xa9"), str_medium("z"), O::greater},
    };
    for (const Case& c : cases) {
        Pool pool;
        Any0_ a = pool(c.a), b = pool(c.b);
        EXPECT_TRUE(compare_values_rs(a, b) == c.want) << c.what;
    }
}

TEST(CompareValuesRs, PairsWithoutAnOrderStopTheSort) {
    const Bytes unordered[][2] = {
        {u8(1), u8(2)},
        {i128(1), i128(2)},
        {f32(1), f32(2)},
        {boolean(0), boolean(1)},
        {bytes_short("a"), bytes_short("b")},
        {date(2000, 1, 1), time_ticks(0)},
        {i32(1), str_short("1")},
        {u8(1), i32(1)},
        {array1({}), array1({})},
    };
    for (const auto& pair : unordered) {
        Pool pool;
        Any0_ a = pool(pair[0]), b = pool(pair[1]);
        // The text names both values by their debugging forms.
        EXPECT_EQ(panic_text([&] { (void)compare_values_rs(a, b); }), not_comparable_text(debug_form(a), debug_form(b)));
    }
    Pool pool;
    EXPECT_EQ(panic_text([&] { (void)compare_values_rs(pool(u8(1)), pool(u8(2))); }),
              "In 'sort': The two args passed into compare were not comparable: UInt8(1) and UInt8(2)");
    EXPECT_EQ(not_comparable_text("UInt8(1)", "UInt8(2)"),
              "In 'sort': The two args passed into compare were not comparable: UInt8(1) and UInt8(2)");
}

TEST(CompareValuesRs, NaNHasNoOrder) {
    Pool pool;
    Any0_ nan = pool(f64(std::numeric_limits<double>::quiet_NaN())), one = pool(i32(1));
    EXPECT_EQ(panic_text([&] { (void)compare_values_rs(nan, one); }), "called `Option::unwrap()` on a `None` value");
    EXPECT_EQ(panic_text([&] { (void)compare_values_rs(one, nan); }), "called `Option::unwrap()` on a `None` value");
}
