#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "../../test_values.hpp"
#include "qel_functions/numbers/number_conversion.hpp"

using namespace test_values;
namespace qn = qel::qel_functions::numbers;
using qel::layout_types::to_any0;

namespace {
Bytes bytes_of(const Any0_& v) {
    auto b = v.to_bytes();
    return Bytes(b.begin(), b.end());
}
}  // namespace

TEST(NumberConversion, ToIntTakesIntsFloatsNearIntegersAndStrictText) {
    Pool v;
    struct Case {
        Bytes value, expected;
    };
    const Case cases[] = {
        {i8(5), i8(5)},  // no widening
        {u64(7), u64(7)},
        {str_short("42"), i64(42)},
        {str_short("-7"), i64(-7)},
        {str_short("+5"), i64(5)},
        {str_short("-9223372036854775808"), i64(std::numeric_limits<std::int64_t>::min())},
        {f64(2.0000000000001), i64(2)},
        {f64(-3.0), i64(-3)},
        {f64(1e30), i64(std::numeric_limits<std::int64_t>::max())},
        {f32(2.0000002f), i64(2)},
    };
    for (const auto& c : cases) EXPECT_EQ(bytes_of(to_any0(qn::to_int(v(c.value)))), c.expected);

    struct Failure {
        Bytes value;
        std::string message;
    };
    const std::string tail = " of an integer value are convertible with `to_int`. Consider using `round`, `ceil` or "
                             "`floor` instead.";
    const Failure failures[] = {
        {str_short(" 42"), "Could not parse string as int: \" 42\""},
        {str_short("4_2"), "Could not parse string as int: \"4_2\""},
        {str_short(""), "Could not parse string as int: \"\""},
        {str_short("+"), "Could not parse string as int: \"+\""},
        {str_short("9223372036854775808"), "Could not parse string as int: \"9223372036854775808\""},
        {f64(2.5), "Could not convert Float64 to Int: 2.5. Only floats that are within 1E-10" + tail},
        {f64(-2.5), "Could not convert Float64 to Int: -2.5. Only floats that are within 1E-10" + tail},
        {f64(std::nan("")), "Could not convert Float64 to Int: NaN. Only floats that are within 1E-10" + tail},
        {f32(2.01f), "Could not convert Float32 to Int: 2.01. Only floats that are within 1E-6" + tail},
        {nil(), "Could not convert Any to Int: Nil(nil)"},
    };
    for (const auto& f : failures) EXPECT_EQ(panic_text([&] { qn::to_int(v(f.value)); }), f.message);
}

TEST(NumberConversion, ToFloat64TakesFloatsIntsAndStrictText) {
    Pool v;
    struct Case {
        Bytes value, expected;
    };
    const Case cases[] = {
        {f32(1.5f), f32(1.5f)},  // a Float32 stays one
        {i32(7), f64(7.0)},
        {str_short("1e3"), f64(1000.0)},
        {str_short("-.5"), f64(-0.5)},
        {str_short("inf"), f64(std::numeric_limits<double>::infinity())},
        {str_short("-Infinity"), f64(-std::numeric_limits<double>::infinity())},
        {str_short("1e400"), f64(std::numeric_limits<double>::infinity())},
    };
    for (const auto& c : cases) EXPECT_EQ(bytes_of(to_any0(qn::to_float64(v(c.value)))), c.expected);
    double nan_read = 0;
    std::memcpy(&nan_read, to_any0(qn::to_float64(v(str_short("NaN")))).to_bytes().data() + 1, sizeof nan_read);
    EXPECT_TRUE(std::isnan(nan_read));

    EXPECT_EQ(panic_text([&] { qn::to_float64(v(str_short(" 1.5"))); }),
              "Could not parse string as float in 'to_float64': ParseFloatError { kind: Invalid }");
    EXPECT_EQ(panic_text([&] { qn::to_float64(v(str_short(""))); }),
              "Could not parse string as float in 'to_float64': ParseFloatError { kind: Empty }");
    for (const char* bad : {"1_0", "0x10", "1e", ".", "e5", "1.5 "})
        EXPECT_FALSE(qn::read_float_text(bad).has_value()) << bad;
    EXPECT_NE(panic_text([&] { qn::to_float64(v(u64(9223372036854775808ull))); }), "<no panic>");
    EXPECT_EQ(panic_text([&] { qn::to_float64(v(nil())); }).rfind("Could not convert Any to Float: ", 0), 0u);
}
