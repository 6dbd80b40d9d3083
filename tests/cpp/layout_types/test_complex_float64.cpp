#include "layout_types/complex_float64.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using namespace qel::layout_types;
namespace cf = qel::layout_types::complex_float64;

namespace {
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
bool is_positive_quiet_nan(double v) { return std::bit_cast<std::uint64_t>(v) == 0x7ff8000000000000ULL; }
}  // namespace

TEST(ComplexFloat64, Texts) {
    struct Case {
        double re, im;
        const char* text;
    };
    const Case cases[] = {
        {0.0, 0.0, "0j"},           {0.0, 2.0, "2j"},          {0.0, -1.5, "-1.5j"},
        {0.0, -0.0, "-0j"},         {0.0, kNaN, "nanj"},       {0.0, kInf, "infj"},
        {1.0, 2.0, "(1+2j)"},       {1.5, -2.25, "(1.5-2.25j)"}, {-0.0, 1.0, "(-0+1j)"},
        {1.0, -0.0, "(1-0j)"},      {kNaN, kNaN, "(nan+nanj)"}, {1.0, kInf, "(1+infj)"},
        {1.0, -kNaN, "(1-nanj)"},   {-kInf, -kInf, "(-inf-infj)"}, {2.5, 0.0, "(2.5+0j)"},
        {1e23, 1.0, "(100000000000000000000000+1j)"},
    };
    for (const auto& c : cases) EXPECT_EQ(cf::pretty_print(c.re, c.im), c.text);
}

TEST(ComplexFloat64, EncodingKeepsEveryBit) {
    auto c = ComplexFloat64_::from_parts(1.0, 2.0);
    const std::uint8_t expected[17] = {0x63, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0x40};
    EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), expected));
    EXPECT_EQ(c.real(), 1.0);
    EXPECT_EQ(c.imag(), 2.0);
    EXPECT_EQ(c.pretty_print(), "(1+2j)");

    const double payload_nan = std::bit_cast<double>(0xfff0000000000123ULL);
    auto odd = ComplexFloat64_::from_parts(-0.0, payload_nan);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(odd.real()), 0x8000000000000000ULL);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(odd.imag()), 0xfff0000000000123ULL);
}

TEST(ComplexFloat64, Division) {
    auto q = cf::divide_complex(1, 2, 3, 4);
    EXPECT_DOUBLE_EQ(q.real, 0.44);
    EXPECT_DOUBLE_EQ(q.imag, 0.08);
    auto r = cf::divide_complex(4, 2, 2, 0);  // the |c| >= |d| branch
    EXPECT_EQ(r.real, 2.0);
    EXPECT_EQ(r.imag, 1.0);
    for (double c : {0.0, -0.0}) {
        auto z = cf::divide_complex(1, 0, c, 0);
        EXPECT_TRUE(is_positive_quiet_nan(z.real) && is_positive_quiet_nan(z.imag));
    }
}

TEST(ComplexFloat64, Power) {
    struct Case {
        cf::Complex exponent;
        double re, im;  // NaN means NaN + NaN i
    };
    const Case zero_base[] = {
        {{0, 0}, 1, 0}, {{2, 0}, 0, 0}, {{-1, 0}, kNaN, kNaN}, {{1, 1}, kNaN, kNaN},
    };
    for (const auto& c : zero_base) {
        auto p = cf::power({0, 0}, c.exponent);
        if (std::isnan(c.re)) {
            EXPECT_TRUE(is_positive_quiet_nan(p.real) && is_positive_quiet_nan(p.imag));
        } else {
            EXPECT_EQ(p.real, c.re);
            EXPECT_EQ(p.imag, c.im);
        }
    }
    // The polar form is not exact for whole exponents.
    auto i_squared = cf::power({0, 1}, {2, 0});
    EXPECT_EQ(i_squared.real, -1.0);
    EXPECT_EQ(i_squared.imag, 1.2246467991473532e-16);
    auto nan_base = cf::power({kNaN, 0}, {0, 0});  // NaN is not zero: the polar path
    EXPECT_TRUE(std::isnan(nan_base.real));
}
