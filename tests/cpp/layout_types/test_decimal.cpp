#include "layout_types/decimal.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"

using namespace qel::layout_types;
using decimal::Result;

namespace {

std::string hex(std::span<const std::uint8_t> b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (auto x : b) {
        s += d[x >> 4];
        s += d[x & 15];
    }
    return s;
}

// A decimal from its literal (big coefficients included).
DecimalParts D(std::string_view literal) {
    auto d = decimal::from_str(literal);
    EXPECT_TRUE(d.has_value()) << literal;
    return d.value_or(DecimalParts{});
}
__int128 I(std::string_view digits) { return D(digits).coefficient; }

// The number text of a result, or its error text.
std::string show(const Result& r) { return r ? decimal::number_text(*r) : "error: " + r.error(); }

const __int128 kMax = static_cast<__int128>((static_cast<unsigned __int128>(1) << 127) - 1);
const __int128 kMin = -kMax - 1;

}  // namespace

TEST(Decimal, ParsesLiterals) {
    struct Case {
        std::string_view text;
        std::string parts_or_error;  // "coefficient/scale" or the error text
    };
    const std::string max_digits = "170141183460469231731687303715884105727";
    const std::string over_digits = "170141183460469231731687303715884105728";
    const std::string zeros255 = "0." + std::string(255, '0');
    const std::string zeros256 = "0." + std::string(256, '0');
    const Case cases[] = {
        {"  -12.50  ", "-1250/2"},
        {"\u00a0\u3000" "7\u2003", "7/0"},  // Unicode white space is trimmed
        {"5.", "5/0"},
        {".5", "5/1"},
        {"+3", "3/0"},
        {"007.50", "750/2"},
        {"0.000", "0/3"},
        {"-0", "0/0"},
        {"-0.00", "0/2"},
        {max_digits, max_digits + "/0"},
        {zeros255, "0/255"},
        {"", "Empty decimal string"},
        {" \t\n ", "Empty decimal string"},
        {"1..2", "Invalid decimal format: multiple decimal points"},
        {"1.2.x", "Invalid decimal format: multiple decimal points"},  // checked before the letter
        {"-", "Invalid decimal format: missing digits"},
        {"+.", "Invalid decimal format: missing digits"},
        {".", "Invalid decimal format: missing digits"},
        {" 1e5 ", "Invalid decimal format: ' 1e5 '"},  // the argument as passed, untrimmed
        {"1 000", "Invalid decimal format: '1 000'"},
        {"+-5", "Invalid decimal format: '+-5'"},
        {"\u0661", "Invalid decimal format: '\u0661'"},  // a non-ASCII digit
        {zeros256, "Decimal shift exceeds u8 range"},
        {over_digits, "Decimal coefficient overflow"},
        {"1.70141183460469231731687303715884105728", "Decimal coefficient overflow"},
    };
    for (const auto& c : cases) {
        auto r = decimal::from_str(c.text);
        std::string got = r ? qel::kit::to_string_i128(r->coefficient) + "/" + std::to_string(r->scale) : r.error();
        EXPECT_EQ(got, c.parts_or_error) << c.text;
    }
}

TEST(Decimal, EncodesInTheNarrowestIntegerLayout) {
    struct Case {
        __int128 coefficient;
        std::uint8_t scale;
        std::string hex;
    };
    const __int128 two31 = static_cast<__int128>(1) << 31, two63 = static_cast<__int128>(1) << 63;
    const Case cases[] = {
        {-1250, 2, "5c020a1efbffff"},
        {1250, 2, "5c020ae2040000"},
        {0, 0, "5c000a00000000"},
        {-5, 3, "5c030afbffffff"},
        {two31 - 1, 0, "5c000affffff7f"},
        {-two31, 0, "5c000a00000080"},
        {two31, 0, "5c000b0000008000000000"},
        {-two63, 0, "5c000b0000000000000080"},
        {two63, 0, "5c000c0000000000000080" + std::string(16, '0')},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(decimal::encode(c.coefficient, c.scale)), c.hex) << c.hex;
    EXPECT_EQ(decimal::encode(I("1000000000000000000000000000000"), 0).size(), 19u);
    // Every coefficient reads back unchanged.
    for (__int128 v : {__int128{0}, __int128{-1}, two31, -two63 - 1, kMax, kMin})
        EXPECT_EQ(decimal::decimal_coeff(decimal::encode(v, 4)), v);
}

TEST(Decimal, ReadsEveryIntegerLayoutAsTheCoefficient) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const Case cases[] = {
        {{92, 0, 14, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, "18446744073709551615"},  // UInt64
        {{92, 1, 9, 0xff}, "-0.1"},                                                              // Int8
        {{92, 2, 79, 0xff}, "2.55"},                                                             // UInt8
        {{92, 0, 13, 0xff, 0xff, 0xff, 0xff}, "4294967295"},                                     // UInt32
    };
    for (const auto& c : cases) EXPECT_EQ(decimal::number_text(decimal::parts(c.bytes)), c.text);
}

TEST(Decimal, BrokenNestedValuesPanic) {
    auto message = [](std::vector<std::uint8_t> bytes) {
        try {
            decimal::decimal_coeff(bytes);
        } catch (const qel::Panic& p) {
            return p.message();
        }
        return std::string("no panic");
    };
    EXPECT_EQ(message({92, 0, 17, 1, 'a'}), "Decimal_ inner value must be an Int");  // a short string
    EXPECT_TRUE(message({92, 0, 10, 1, 2}).starts_with("Invalid Decimal_ inner integer bytes"));
    EXPECT_TRUE(message({92, 0, 5}).starts_with("Invalid Decimal_ inner integer bytes"));
    EXPECT_TRUE(message({92}).starts_with("Invalid Decimal_ inner integer bytes"));
}

TEST(Decimal, PrettyPrint) {
    struct Case {
        DecimalParts d;
        std::string text;
    };
    const Case cases[] = {
        {{1250, 2}, "Decimal('12.50')"},  {{5, 1}, "Decimal('0.5')"},   {{-5, 3}, "Decimal('-0.005')"},
        {{0, 3}, "Decimal('0.000')"},     {{42, 0}, "Decimal('42')"},   {{-15, 1}, "Decimal('-1.5')"},
        {{kMin, 0}, "Decimal('-170141183460469231731687303715884105728')"},
        {{1, 255}, "Decimal('0." + std::string(254, '0') + "1')"},
    };
    for (const auto& c : cases) EXPECT_EQ(decimal::pretty_print(c.d), c.text);
}

TEST(Decimal, ShelfValuesAndEquality) {
    auto d = Decimal_::from_str("  -12.50  ");
    ASSERT_TRUE(d);
    EXPECT_EQ(hex(d->to_bytes()), "5c020a1efbffff");
    EXPECT_EQ(d->pretty_print(), "Decimal('-12.50')");
    EXPECT_EQ(d->scale(), 2);
    EXPECT_EQ(d->decimal_coeff(), -1250);
    EXPECT_EQ(Decimal_::from_str("x").error(), "Invalid decimal format: 'x'");

    auto a = Decimal_::from_parts(15, 1), b = Decimal_::from_parts(15, 1), c = Decimal_::from_parts(150, 2);
    EXPECT_TRUE(decimal::encodings_equal(a.to_bytes(), b.to_bytes()));
    EXPECT_FALSE(decimal::encodings_equal(a.to_bytes(), c.to_bytes()));  // 1.5 and 1.50 differ
    const std::vector<std::uint8_t> int8_form{92, 1, 9, 15};
    EXPECT_FALSE(decimal::encodings_equal(a.to_bytes(), int8_form));
}

TEST(DecimalArithmetic, IntegerOperands) {
    struct Case {
        const char* what;
        std::function<Result()> op;
        std::string expected;
    };
    const DecimalParts scale39{3, 39};
    const Case cases[] = {
        {"12.50 + 3", [] { return decimal::add_int(D("12.50"), 3); }, "15.50"},
        {"2 + 1.5", [] { return decimal::add_int(D("1.5"), 2); }, "3.5"},
        {"1.5 - 5", [] { return decimal::subtract_int(D("1.5"), 5); }, "-3.5"},
        {"5 - 1.5", [] { return decimal::int_subtract(5, D("1.5")); }, "3.5"},
        {"1.25 * -4", [] { return decimal::multiply_int(D("1.25"), -4); }, "-5.00"},
        {"max + 1", [] { return decimal::add_int({kMax, 0}, 1); }, "error: Decimal addition overflow"},
        {"0.1 + huge", [] { return decimal::add_int(D("0.1"), kMax / 5); }, "error: Decimal addition overflow"},
        {"min - 1", [] { return decimal::subtract_int({kMin, 0}, 1); }, "error: Decimal subtraction overflow"},
        {"-2 - max", [] { return decimal::int_subtract(-2, {kMax, 0}); }, "error: Decimal subtraction overflow"},
        {"max * 2", [] { return decimal::multiply_int({kMax, 0}, 2); }, "error: Decimal multiplication overflow"},
        {"scale 39 + 3", [=] { return decimal::add_int(scale39, 3); }, "error: Decimal scaling overflow"},
        {"scale 39 * 3", [=] { return decimal::multiply_int(scale39, 3); }, "0." + std::string(38, '0') + "9"},
        {"7 % 2.5", [] { return decimal::int_modulo_by(7, D("2.5")); }, "2.0"},
        {"-7 % 2.5", [] { return decimal::int_modulo_by(-7, D("2.5")); }, "-2.0"},
        {"7 % 0.0", [] { return decimal::int_modulo_by(7, D("0.0")); }, "error: Modulo by zero"},
        {"7.5 % 0", [] { return decimal::modulo_int(D("7.5"), 0); }, "error: Division by zero"},
        {"-7.5 % 2", [] { return decimal::modulo_int(D("-7.5"), 2); }, "-1.5"},
        {"7.5 % -2", [] { return decimal::modulo_int(D("7.5"), -2); }, "1.5"},
        {"min % -1", [] { return decimal::modulo_int({kMin, 0}, -1); }, "error: Decimal division overflow"},
        {"0.1 % huge", [] { return decimal::modulo_int(D("0.1"), kMax); }, "error: Decimal modulo overflow"},
        {"min % -1 (int)", [] { return decimal::int_modulo_by(kMin, {-1, 0}); }, "error: Decimal division overflow"},
        {"7 // 2.5", [] { return decimal::int_floor_divide_by(7, D("2.5")); }, "2"},
        {"-7 // 2.5", [] { return decimal::int_floor_divide_by(-7, D("2.5")); }, "-2"},
        {"-7.5 // 2", [] { return decimal::floor_divide_by_int(D("-7.5"), 2); }, "-3"},  // truncated, not floored
        {"7.5 // 0", [] { return decimal::floor_divide_by_int(D("7.5"), 0); }, "error: Division by zero"},
        {"7 // 0.0", [] { return decimal::int_floor_divide_by(7, D("0.0")); }, "error: Division by zero"},
        {"min // -1", [] { return decimal::floor_divide_by_int({kMin, 0}, -1); }, "error: Decimal division overflow"},
        {"0.1 // huge", [] { return decimal::floor_divide_by_int(D("0.1"), kMax); },
         "error: Decimal floor division overflow"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(c.op()), c.expected) << c.what;
}

TEST(DecimalArithmetic, Division) {
    struct Case {
        const char* what;
        std::function<Result()> op;
        std::string expected;
    };
    const Case cases[] = {
        {"1.50 / 3", [] { return decimal::divide_by_int(D("1.50"), 3); }, "0.50"},
        {"1 / 4", [] { return decimal::divide_by_int(D("1"), 4); }, "0.25"},
        {"1.0 / 4", [] { return decimal::divide_by_int(D("1.0"), 4); }, "0.25"},
        {"1 / 3", [] { return decimal::divide_by_int(D("1"), 3); }, "0.3333333333333333333333333333"},
        {"2 / 3", [] { return decimal::divide_by_int(D("2"), 3); }, "0.6666666666666666666666666667"},
        {"-2 / 3", [] { return decimal::divide_by_int(D("-2"), 3); }, "-0.6666666666666666666666666667"},
        {"10^27 / 7", [] { return decimal::divide_by_int(D("1" + std::string(27, '0')), 7); },
         "142857142857142857142857142.9"},
        {"10^28 / 7", [] { return decimal::divide_by_int(D("1" + std::string(28, '0')), 7); },
         "1428571428571428571428571429"},
        {"10^29 / 3", [] { return decimal::divide_by_int(D("1" + std::string(29, '0')), 3); },
         "error: Decimal result exponent exceeds current Decimal representation"},
        {"10^29 / 1", [] { return decimal::divide_by_int(D("1" + std::string(29, '0')), 1); },
         "1" + std::string(29, '0')},
        {"1 / (3*10^10)", [] { return decimal::divide_by_int(D("1"), 30000000000LL); },
         "0.00000000003333333333333333333333333333"},
        {"1 / (3*10^11)", [] { return decimal::divide_by_int(D("1"), 300000000000LL); },
         "error: Decimal scaling overflow"},
        {"10^20 / (3*10^15)", [] { return decimal::divide_by_int(D("100000000000000000000"), 3000000000000000LL); },
         "error: Decimal division overflow"},
        {"1 / 0", [] { return decimal::divide_by_int(D("1"), 0); }, "error: Division by zero"},
        {"1 / 2.5", [] { return decimal::int_divide_by(1, D("2.5")); }, "0.4"},
        {"10 / 0.3", [] { return decimal::int_divide_by(10, D("0.3")); }, "33.33333333333333333333333333"},
        {"1 / 0.0", [] { return decimal::int_divide_by(1, D("0.0")); }, "error: Division by zero"},
        {"0 / 7", [] { return decimal::divide_by_int(D("0.00"), 7); }, "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(c.op()), c.expected) << c.what;
}

TEST(DecimalArithmetic, RationalConversions) {
    struct Case {
        const char* what;
        std::function<Result()> op;
        std::string expected;
    };
    const Case cases[] = {
        {"1/8 min 0", [] { return decimal::from_rational_exact_with_min_shift(1, 8, 0); }, "0.125"},
        {"1/8 min 5", [] { return decimal::from_rational_exact_with_min_shift(1, 8, 5); }, "0.12500"},
        {"3/-4", [] { return decimal::from_rational_exact_with_min_shift(3, -4, 0); }, "-0.75"},
        {"0/-5 min 2", [] { return decimal::from_rational_exact_with_min_shift(0, -5, 2); }, "0.00"},
        {"1/3", [] { return decimal::from_rational_exact_with_min_shift(1, 3, 0); },
         "error: Result cannot be represented as a finite Decimal"},
        {"1/min", [] { return decimal::from_rational_exact_with_min_shift(1, kMin, 0); },
         "error: Result cannot be represented as a finite Decimal"},
        {"min/-1", [] { return decimal::from_rational_exact_with_min_shift(kMin, -1, 0); },
         "error: Decimal coefficient overflow"},
        {"max/2", [] { return decimal::from_rational_exact_with_min_shift(kMax, 2, 0); },
         "error: Decimal coefficient overflow"},
        {"1/0", [] { return decimal::from_rational_exact_with_min_shift(1, 0, 0); }, "error: Division by zero"},
        {"rounded 1/0", [] { return decimal::from_rational_rounded(1, 0); }, "error: Division by zero"},
        {"rounded 0/3", [] { return decimal::from_rational_rounded(0, 3); }, "0"},
        {"rounded min/3", [] { return decimal::from_rational_rounded(kMin, 3); }, "error: Decimal division overflow"},
        {"rounded 1/8", [] { return decimal::from_rational_rounded(1, 8); }, "0.1250000000000000000000000000"},
        // Ties go to the even neighbour.
        {"half even down", [] { return decimal::round_decimal_to_precision(I("12345678901234567890123456785"), 1); },
         "1234567890123456789012345678"},
        // A tie that carries to 10^28 gives up one digit of scale.
        {"carry", [] { return decimal::round_decimal_to_precision(I("99999999999999999999999999995"), 29); },
         "1." + std::string(27, '0')},
        {"integer part too long", [] { return decimal::round_decimal_to_precision(I("99999999999999999999999999995"), 0); },
         "error: Decimal result exponent exceeds current Decimal representation"},
        {"half even up", [] { return decimal::round_decimal_to_precision(I("12345678901234567890123456775"), 1); },
         "1234567890123456789012345678"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(c.op()), c.expected) << c.what;
}

TEST(DecimalArithmetic, Powers) {
    struct Case {
        const char* what;
        std::function<Result()> op;
        std::string expected;
    };
    const Case cases[] = {
        {"1.5^2", [] { return decimal::pow_int(D("1.5"), 2); }, "2.25"},
        {"0^0", [] { return decimal::pow_int(D("0"), 0); }, "error: Invalid operation: zero to the power of zero"},
        {"0.000^5", [] { return decimal::pow_int(D("0.000"), 5); }, "0"},
        {"0^huge", [] { return decimal::pow_int(D("0"), kMax); }, "0"},
        {"0^-1", [] { return decimal::pow_int(D("0"), -1); }, "error: Division by zero"},
        {"2^-1", [] { return decimal::pow_int(D("2"), -1); }, "0.5"},
        {"0.5^-2", [] { return decimal::pow_int(D("0.5"), -2); }, "4"},
        {"3^-1", [] { return decimal::pow_int(D("3"), -1); }, "0.3333333333333333333333333333"},
        {"1.1^30", [] { return decimal::pow_int(D("1.1"), 30); }, "17.44940226888640731855880375"},
        {"1.1^37", [] { return decimal::pow_int(D("1.1"), 37); }, "error: Decimal exponentiation overflow"},
        {"10^27", [] { return decimal::pow_int(D("10"), 27); }, "1" + std::string(27, '0')},
        {"10^28", [] { return decimal::pow_int(D("10"), 28); },
         "error: Decimal result exponent exceeds current Decimal representation"},
        {"0.1^255", [] { return decimal::pow_int(D("0.1"), 255); }, "0." + std::string(254, '0') + "1"},
        {"0.1^256", [] { return decimal::pow_int(D("0.1"), 256); }, "error: Decimal shift exceeds u8 range"},
        {"-2^127", [] { return decimal::pow_int(D("-2"), 127); }, "error: Decimal coefficient overflow"},
        {"1^max exponent", [] { return decimal::pow_int(D("1"), 4294967295LL); }, "1"},
        {"-1^max exponent", [] { return decimal::pow_int(D("-1"), 4294967295LL); }, "-1"},
        {"1^2^32", [] { return decimal::pow_int(D("1"), 4294967296LL); }, "error: Decimal exponent too large"},
        {"1^-2^32", [] { return decimal::pow_int(D("1"), -4294967296LL); }, "error: Decimal exponent too large"},
        {"1^min", [] { return decimal::pow_int(D("1"), kMin); }, "error: Decimal exponent too large"},
        {"0.01^2^31", [] { return decimal::pow_int(D("0.01"), 2147483648LL); }, "error: Decimal shift overflow"},
        {"0.01^200", [] { return decimal::pow_int(D("0.01"), 200); }, "error: Decimal shift exceeds u8 range"},
        {"int 2^-1", [] { return decimal::int_pow(2, D("-1")); }, "0.5"},
        {"int 10^30", [] { return decimal::int_pow(10, D("30")); }, "1" + std::string(30, '0')},
        {"int 2^2.0", [] { return decimal::int_pow(2, D("2.0")); }, "4"},
        {"int 2^2.5", [] { return decimal::int_pow(2, D("2.5")); }, "error: Decimal exponent must be an integer"},
        {"int 0^0", [] { return decimal::int_pow(0, D("0")); }, "1"},
        {"int 0^-1", [] { return decimal::int_pow(0, D("-1")); }, "error: Division by zero"},
        {"int 3^-2", [] { return decimal::int_pow(3, D("-2")); }, "0.1111111111111111111111111111"},
        {"int 2^200", [] { return decimal::int_pow(2, D("200")); }, "error: Decimal exponentiation overflow"},
        {"int 2^2^32", [] { return decimal::int_pow(2, D("4294967296")); }, "error: Decimal exponent too large"},
        {"int 2^scale 39", [] { return decimal::int_pow(2, DecimalParts{1, 39}); }, "error: Decimal scaling overflow"},
    };
    for (const auto& c : cases) EXPECT_EQ(show(c.op()), c.expected) << c.what;
}

TEST(DecimalArithmetic, IntegerPowersMatchOneFactorAtATime) {
    // The squaring shortcut must overflow exactly where the plain product does.
    for (__int128 base : {__int128{2}, __int128{-2}, __int128{3}, __int128{-3}, __int128{7}, __int128{-10}}) {
        __int128 plain = 1;
        bool overflowed = false;
        for (std::uint64_t e = 0; e <= 130; ++e) {
            auto fast = decimal::checked_pow_i128(base, e);
            if (overflowed) {
                EXPECT_FALSE(fast) << static_cast<long long>(base) << "^" << e;
            } else {
                ASSERT_TRUE(fast) << static_cast<long long>(base) << "^" << e;
                EXPECT_TRUE(*fast == plain);
            }
            overflowed = overflowed || __builtin_mul_overflow(plain, base, &plain);
        }
    }
    EXPECT_TRUE(decimal::checked_pow_i128(-2, 127).value() == kMin);
}
