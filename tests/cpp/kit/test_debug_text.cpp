#include "kit/debug_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qel::kit;

TEST(DebugText, QuotedStrings) {
    struct Case { std::string_view in, out; };
    const Case cases[] = {
        {"", R"("")"},
        {"plain text", R"("plain text")"},
        {"q\"b\\", R"("q\"b\\")"},
        {"a\nb\rc\td", R"("a\nb\rc\td")"},
        {std::string_view("nul\0x", 5), R"("nul\0x")"},
        {"it's", R"("it's")"},
        {"\x01\x7f", R"("\u{1}\u{7f}")"},
        {"caf\xc3\xa9 \xf0\x9f\x8d\x83", "\"caf\xc3\xa9 \xf0\x9f\x8d\x83\""},  // printable stays
        {"e\xcc\x81", R"("e\u{301}")"},                // combining mark extends a grapheme
        {"\xe2\x80\x8b", R"("\u{200b}")"},             // format character
        {"\xc2\xa0", R"("\u{a0}")"},                   // separator other than the space
        {"\xe2\x80\xa8", R"("\u{2028}")"},             // line separator
        {"\xee\x80\x80", R"("\u{e000}")"},             // private use
    };
    for (const auto& c : cases) EXPECT_EQ(debug_str(c.in), c.out) << c.in;
}

TEST(DebugText, QuotedChars) {
    EXPECT_EQ(debug_char(U'\''), R"('\'')");
    EXPECT_EQ(debug_char(U'"'), R"('"')");
    EXPECT_EQ(debug_char(U'a'), "'a'");
    EXPECT_EQ(debug_char(U'\n'), R"('\n')");
}

TEST(DebugText, F64Forms) {
    struct Case { double v; std::string_view display, debug; };
    const double inf = std::numeric_limits<double>::infinity();
    const std::string f64_max_display = "17976931348623157" + std::string(292, '0');
    const Case cases[] = {
        {0.0, "0", "0.0"},
        {-0.0, "-0", "-0.0"},
        {1.0, "1", "1.0"},
        {-2.5, "-2.5", "-2.5"},
        {0.1, "0.1", "0.1"},
        {100.0, "100", "100.0"},
        {1e15, "1000000000000000", "1000000000000000.0"},
        {1e16, "10000000000000000", "1e16"},
        {1e-4, "0.0001", "0.0001"},
        {1e-5, "0.00001", "1e-5"},
        {1e-7, "0.0000001", "1e-7"},
        {1.5e-7, "0.00000015", "1.5e-7"},
        {36893488147419103232.0, "36893488147419103000", "3.6893488147419103e19"},
        {std::numeric_limits<double>::max(), f64_max_display, "1.7976931348623157e308"},
        {std::numeric_limits<double>::min(), std::string_view{}, "2.2250738585072014e-308"},
        {std::numeric_limits<double>::denorm_min(), std::string_view{}, "5e-324"},
        {inf, "inf", "inf"},
        {-inf, "-inf", "-inf"},
        {std::nan(""), "NaN", "NaN"},
    };
    for (const auto& c : cases) {
        if (!c.display.empty()) { EXPECT_EQ(display_f64(c.v), c.display) << c.debug; }
        EXPECT_EQ(debug_f64(c.v), c.debug);
    }
}

TEST(DebugText, F32Forms) {
    struct Case { float v; std::string_view display, debug; };
    const Case cases[] = {
        {1.0f, "1", "1.0"},
        {0.1f, "0.1", "0.1"},
        {16777216.0f, "16777216", "16777216.0"},
        {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000", "3.4028235e38"},
        {std::numeric_limits<float>::min(), std::string_view{}, "1.1754944e-38"},
        {std::numeric_limits<float>::denorm_min(), std::string_view{}, "1e-45"},
        {-std::numeric_limits<float>::infinity(), "-inf", "-inf"},
        {std::nanf(""), "NaN", "NaN"},
    };
    for (const auto& c : cases) {
        if (!c.display.empty()) { EXPECT_EQ(display_f32(c.v), c.display) << c.debug; }
        EXPECT_EQ(debug_f32(c.v), c.debug);
    }
}

TEST(DebugText, ExactDecimalExpansion) {
    EXPECT_EQ(exact_fixed_f64(1e23, 0), "99999999999999991611392");
    EXPECT_EQ(exact_fixed_f64(0.1, 20), "0.10000000000000000555");
    EXPECT_EQ(exact_fixed_f64(-3.0, 1), "-3.0");
}

TEST(DebugText, Int128) {
    const __int128 max = (__int128)(((unsigned __int128)1 << 127) - 1);
    EXPECT_EQ(to_string_i128(0), "0");
    EXPECT_EQ(to_string_i128(-42), "-42");
    EXPECT_EQ(to_string_i128(max), "170141183460469231731687303715884105727");
    EXPECT_EQ(to_string_i128(-max - 1), "-170141183460469231731687303715884105728");
    EXPECT_EQ(to_string_u128(~(unsigned __int128)0), "340282366920938463463374607431768211455");
}

TEST(DebugText, CompositeForms) {
    EXPECT_EQ(debug_option(std::nullopt), "None");
    EXPECT_EQ(debug_option(std::string("1")), "Some(1)");
    EXPECT_EQ(DebugStruct("Point").field("x", "1").field("y", debug_str("a")).finish(),
              "Point { x: 1, y: \"a\" }");
    EXPECT_EQ(DebugStruct("Unit").finish(), "Unit");
    EXPECT_EQ(DebugTuple("Wrap").field("1").field("2").finish(), "Wrap(1, 2)");
    EXPECT_EQ(DebugTuple("").field("1").finish(), "(1,)");
    EXPECT_EQ(DebugTuple("").finish(), "()");
    EXPECT_EQ(DebugList().entry("1").entry("2").finish(), "[1, 2]");
    EXPECT_EQ(DebugList().finish(), "[]");
}
