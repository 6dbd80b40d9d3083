#include "layout_types/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace qel::layout_types::number_text;

namespace {
template <class E>
std::string outcome(const E& r) {
    if (!r) return "error: " + r.error();
    return "ok";
}
}  // namespace

TEST(NumberText, IntegerGrammarAndMessages) {
    struct Case {
        const char* text;
        const char* error;  // null: accepted
        long long value;
    };
    const Case i64_cases[] = {
        {"+5", nullptr, 5}, {"-0", nullptr, 0}, {"007", nullptr, 7},
        {"-9223372036854775808", nullptr, INT64_MIN}, {"9223372036854775807", nullptr, INT64_MAX},
        {"9223372036854775808", "number too large to fit in target type", 0},
        {"-9223372036854775809", "number too small to fit in target type", 0},
        {"", "cannot parse integer from empty string", 0}, {"-", "invalid digit found in string", 0},
        {"+", "invalid digit found in string", 0}, {" 5", "invalid digit found in string", 0},
        {"5.0", "invalid digit found in string", 0}, {"1_000", "invalid digit found in string", 0},
        {"0x10", "invalid digit found in string", 0}, {"+-1", "invalid digit found in string", 0},
        // The first failure met decides: overflow before the stray character.
        {"99999999999999999999x", "number too large to fit in target type", 0},
    };
    for (const auto& c : i64_cases) {
        auto r = parse_i64(c.text);
        if (c.error) {
            ASSERT_FALSE(r) << c.text;
            EXPECT_EQ(r.error(), c.error) << c.text;
        } else {
            ASSERT_TRUE(r) << c.text << " " << outcome(r);
            EXPECT_EQ(*r, c.value) << c.text;
        }
    }
    // Unsigned readers take "+" only; a "-" is a stray character even before zero.
    EXPECT_EQ(parse_u8("+7").value(), 7);
    EXPECT_EQ(parse_u8("255").value(), 255);
    EXPECT_EQ(parse_u8("256").error(), "number too large to fit in target type");
    EXPECT_EQ(parse_u8("-0").error(), "invalid digit found in string");
    EXPECT_EQ(parse_u64("18446744073709551615").value(), UINT64_MAX);
    EXPECT_EQ(parse_u32("4294967296").error(), "number too large to fit in target type");
    EXPECT_EQ(parse_i8("-128").value(), -128);
    EXPECT_EQ(parse_i8("128").error(), "number too large to fit in target type");
    const __int128 min128 = -(static_cast<__int128>(1) << 126) * 2;
    EXPECT_TRUE(parse_i128("-170141183460469231731687303715884105728").value() == min128);
    EXPECT_EQ(parse_i128("170141183460469231731687303715884105728").error(), "number too large to fit in target type");
}

TEST(NumberText, FloatGrammarRangeAndSign) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double value;
    };
    const Case accepted[] = {
        {"1.5", 1.5}, {"+1.5", 1.5}, {".5", 0.5}, {"1.", 1.0}, {"1e3", 1000.0}, {"1E+3", 1000.0},
        {"2.5e-3", 0.0025}, {"INFINITY", inf}, {"-inf", -inf}, {"Inf", inf},
        {"1e400", inf}, {"-1e400", -inf}, {"0.000001e400", inf}, {"1e99999999999999999999", inf},
        {"1e-400", 0.0}, {"12345e-330", 0.0}, {"0e999999", 0.0},
        {"0.1", 0.1}, {"1.7976931348623157e308", 1.7976931348623157e308}, {"1.7976931348623159e308", inf},
    };
    for (const auto& c : accepted) {
        auto r = parse_f64(c.text);
        ASSERT_TRUE(r) << c.text << " " << r.error();
        EXPECT_EQ(*r, c.value) << c.text;
    }
    // Negative zero from underflow and from "-0"; the sign of a NaN is kept.
    EXPECT_TRUE(std::signbit(*parse_f64("-1e-400")) && *parse_f64("-1e-400") == 0.0);
    EXPECT_TRUE(std::signbit(*parse_f64("-0")));
    EXPECT_TRUE(std::isnan(*parse_f64("NaN")) && !std::signbit(*parse_f64("nan")));
    EXPECT_TRUE(std::isnan(*parse_f64("-nan")) && std::signbit(*parse_f64("-nan")));

    const char* refused[] = {" 1.5", "1.5 ", "1_000.0", "0x10", ".", "e5", "1e", "1e+", "nan(12)", "infinit",
                             "--1", "+", "1,5", "1.5.5", "0x1p3"};
    for (const char* t : refused) {
        auto r = parse_f64(t);
        ASSERT_FALSE(r) << t;
        EXPECT_EQ(r.error(), "invalid float literal") << t;
    }
    EXPECT_EQ(parse_f64("").error(), "cannot parse float from empty string");

    // Single precision is read directly, not through a double (no double rounding), and its own
    // range decides what becomes infinite.
    EXPECT_EQ(*parse_f32("0.1"), 0.1f);
    EXPECT_EQ(*parse_f32("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(*parse_f32("-1e39"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(*parse_f32("1e-50"), 0.0f);
    EXPECT_EQ(*parse_f32("1.00000005960464477539062500000000001"), 1.00000012f);
}
