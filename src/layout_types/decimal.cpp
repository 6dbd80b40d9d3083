#include "layout_types/decimal.hpp"

#include <fmt/format.h>

#include <cstring>
#include <limits>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "kit/white_space.hpp"
#include "layout_types/header_codes.hpp"

namespace qel::layout_types::decimal {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr i128 kI128Min = static_cast<i128>(static_cast<u128>(1) << 127);
constexpr std::uint64_t kMaxExponent = 4294967295ULL;
constexpr unsigned kMaxPow10 = 38;
constexpr unsigned kSignificantDigits = 28;

const std::string kDivisionByZero = "Division by zero";
const std::string kScalingOverflow = "Decimal scaling overflow";
const std::string kDivisionOverflow = "Decimal division overflow";
const std::string kExponentTooLarge = "Decimal exponent too large";
const std::string kExponentiationOverflow = "Decimal exponentiation overflow";
const std::string kCoefficientOverflow = "Decimal coefficient overflow";
const std::string kShiftExceedsU8 = "Decimal shift exceeds u8 range";
const std::string kNotFinite = "Result cannot be represented as a finite Decimal";
const std::string kExponentExceeds = "Decimal result exponent exceeds current Decimal representation";

std::unexpected<std::string> fail(const std::string& text) { return std::unexpected(text); }

constexpr u128 u128_pow10(unsigned k) {
    u128 p = 1;
    for (unsigned i = 0; i < k; ++i) p *= 10;
    return p;
}
constexpr u128 kTenPow28 = u128_pow10(28);

u128 magnitude(i128 v) noexcept { return v < 0 ? static_cast<u128>(0) - static_cast<u128>(v) : static_cast<u128>(v); }

unsigned digit_count(u128 v) noexcept {
    unsigned d = 1;
    while (v >= 10) {
        v /= 10;
        ++d;
    }
    return d;
}

// n × 10^s with the operation's own overflow text.
std::expected<i128, std::string> scaled(i128 n, std::uint8_t scale, const std::string& overflow_text) {
    auto p = pow10(scale);
    if (!p) return std::unexpected(p.error());
    i128 m;
    if (__builtin_mul_overflow(n, *p, &m)) return fail(overflow_text);
    return m;
}

// Half to even on a quotient q with remainder r of a division by b; false on overflow.
bool round_half_even(u128& q, u128 r, u128 b) noexcept {
    u128 twice;
    if (__builtin_add_overflow(r, r, &twice)) return false;
    if (twice > b || (twice == b && (q & 1) != 0)) {
        if (q == std::numeric_limits<u128>::max()) return false;
        ++q;
    }
    return true;
}

// The nested integer at byte 2: its header, payload width and signedness.
struct IntLayout {
    std::uint8_t width;
    bool is_signed;
};
std::optional<IntLayout> int_layout(std::uint8_t header) noexcept {
    switch (header) {
        case 9: return IntLayout{1, true};    // Int8
        case 79: return IntLayout{1, false};  // UInt8
        case 10: return IntLayout{4, true};   // Int32
        case 13: return IntLayout{4, false};  // UInt32
        case 11: return IntLayout{8, true};   // Int64
        case 14: return IntLayout{8, false};  // UInt64
        case 12: return IntLayout{16, true};  // Int128
        default: return std::nullopt;
    }
}

}  // namespace

// ---- Encoding and reading ---------------------------------------------------------------

std::vector<std::uint8_t> encode(i128 coefficient, std::uint8_t scale) {
    std::vector<std::uint8_t> out{kHeader, scale};
    auto put = [&](std::uint8_t header, const void* p, std::size_t n) {
        out.push_back(header);
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);  // little-endian host
    };
    if (coefficient >= std::numeric_limits<std::int32_t>::min() && coefficient <= std::numeric_limits<std::int32_t>::max()) {
        auto v = static_cast<std::int32_t>(coefficient);
        put(10, &v, 4);
    } else if (coefficient >= std::numeric_limits<std::int64_t>::min() &&
               coefficient <= std::numeric_limits<std::int64_t>::max()) {
        auto v = static_cast<std::int64_t>(coefficient);
        put(11, &v, 8);
    } else {
        put(12, &coefficient, 16);
    }
    return out;
}

i128 decimal_coeff(ValueBytes encoded) {
    if (encoded.size() < 3)
        panic(fmt::format("Invalid Decimal_ inner integer bytes: {} bytes hold no nested value", encoded.size()));
    const std::uint8_t header = encoded[2];
    auto layout = int_layout(header);
    if (!layout) {
        if (header_code_try_from(header)) panic("Decimal_ inner value must be an Int");
        panic(fmt::format("Invalid Decimal_ inner integer bytes: unknown header code {}", header));
    }
    const std::size_t available = encoded.size() - 3;
    if (available < layout->width)
        panic(fmt::format("Invalid Decimal_ inner integer bytes: {} payload bytes where {} are needed", available,
                          layout->width));
    const std::uint8_t* p = encoded.data() + 3;
    switch (layout->width) {
        case 1: return layout->is_signed ? i128{static_cast<std::int8_t>(p[0])} : i128{p[0]};
        case 4: {
            std::uint32_t v;
            std::memcpy(&v, p, 4);
            return layout->is_signed ? i128{static_cast<std::int32_t>(v)} : i128{v};
        }
        case 8: {
            std::uint64_t v;
            std::memcpy(&v, p, 8);
            return layout->is_signed ? i128{static_cast<std::int64_t>(v)} : i128{v};
        }
        default: {
            i128 v;
            std::memcpy(&v, p, 16);
            return v;
        }
    }
}

DecimalParts parts(ValueBytes encoded) {
    i128 c = decimal_coeff(encoded);
    return {c, encoded[1]};
}

bool encodings_equal(ValueBytes a, ValueBytes b) noexcept {
    return a.size() == b.size() && (a.data() == b.data() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

std::string number_text(const DecimalParts& d) {
    std::string digits = kit::to_string_u128(magnitude(d.coefficient));
    std::string out = d.coefficient < 0 ? "-" : "";
    if (d.scale == 0) {
        out += digits;
    } else if (d.scale < digits.size()) {
        out.append(digits, 0, digits.size() - d.scale);
        out += '.';
        out.append(digits, digits.size() - d.scale);
    } else {
        out += "0.";
        out.append(d.scale - digits.size(), '0');
        out += digits;
    }
    return out;
}

std::string pretty_print(const DecimalParts& d) { return "Decimal('" + number_text(d) + "')"; }

// ---- Parsing ------------------------------------------------------------------------------

Result from_str(std::string_view text) {
    std::string_view s = kit::trim_white_space(text);
    if (s.empty()) return fail("Empty decimal string");
    const bool negative = s.front() == '-';
    if (s.front() == '-' || s.front() == '+') s.remove_prefix(1);

    std::string_view int_part = s, frac_part;
    if (auto dot = s.find('.'); dot != std::string_view::npos) {
        int_part = s.substr(0, dot);
        frac_part = s.substr(dot + 1);
        if (frac_part.find('.') != std::string_view::npos) return fail("Invalid decimal format: multiple decimal points");
    }
    if (int_part.empty() && frac_part.empty()) return fail("Invalid decimal format: missing digits");
    for (std::string_view part : {int_part, frac_part})
        for (char ch : part)
            if (ch < '0' || ch > '9') return fail(fmt::format("Invalid decimal format: '{}'", text));
    if (frac_part.size() >= 256) return fail(kShiftExceedsU8);

    i128 coefficient = 0;
    auto take = [&](std::string_view digits) {
        for (char ch : digits)
            if (__builtin_mul_overflow(coefficient, 10, &coefficient) ||
                __builtin_add_overflow(coefficient, ch - '0', &coefficient))
                return false;
        return true;
    };
    if (!take(int_part.empty() ? std::string_view("0") : int_part) || !take(frac_part)) return fail(kCoefficientOverflow);
    if (negative) coefficient = -coefficient;  // never overflows: the digits read at most 2^127 - 1
    return DecimalParts{coefficient, static_cast<std::uint8_t>(frac_part.size())};
}

// ---- Shared steps ---------------------------------------------------------------------------

std::expected<i128, std::string> pow10(unsigned k) {
    if (k > kMaxPow10) return fail(kScalingOverflow);
    return static_cast<i128>(u128_pow10(k));
}

// By repeated squaring: a square is formed only while the exponent still needs it, so every
// intermediate magnitude stays at or below the result's and an overflow happens exactly when
// the one-factor-at-a-time product would overflow.
std::expected<i128, std::string> checked_pow_i128(i128 base, std::uint64_t exponent) {
    i128 result = 1;
    i128 square = base;
    while (exponent != 0) {
        if (exponent & 1) {
            if (__builtin_mul_overflow(result, square, &result)) return fail(kExponentiationOverflow);
        }
        exponent >>= 1;
        if (exponent != 0 && __builtin_mul_overflow(square, square, &square)) return fail(kExponentiationOverflow);
    }
    return result;
}

std::expected<unsigned, std::string> decimal_digits_i128(i128 coefficient) {
    if (coefficient == kI128Min) return fail(kCoefficientOverflow);
    return digit_count(magnitude(coefficient));
}

Result round_decimal_to_precision(i128 coefficient, std::uint64_t scale) {
    auto d = decimal_digits_i128(coefficient);
    if (!d) return std::unexpected(d.error());
    if (*d <= kSignificantDigits) return DecimalParts{coefficient, static_cast<std::uint8_t>(scale)};
    const unsigned drop = *d - kSignificantDigits;
    if (scale < drop) return fail(kExponentExceeds);
    std::uint64_t new_scale = scale - drop;
    const u128 divisor = u128_pow10(drop);
    const u128 m = magnitude(coefficient);
    u128 q = m / divisor;
    if (!round_half_even(q, m % divisor, divisor)) return fail("Decimal rounding overflow");
    if (q >= kTenPow28) {
        if (new_scale == 0) return fail(kExponentExceeds);
        q /= 10;
        --new_scale;
    }
    const i128 signed_q = static_cast<i128>(q);
    return DecimalParts{coefficient < 0 ? -signed_q : signed_q, static_cast<std::uint8_t>(new_scale)};
}

Result from_rational_exact_with_min_shift(i128 numerator, i128 denominator, std::uint8_t min_scale) {
    if (denominator == 0) return fail(kDivisionByZero);
    if (denominator == kI128Min) return fail(kNotFinite);  // its magnitude has no signed form
    const u128 den_mag = magnitude(denominator);
    u128 g;
    if (numerator == 0) {
        g = den_mag;
    } else {
        u128 a = magnitude(numerator), b = den_mag;
        while (b != 0) {
            u128 r = a % b;
            a = b;
            b = r;
        }
        g = a;
    }
    i128 n = numerator / static_cast<i128>(g);
    if (denominator < 0 && __builtin_sub_overflow(i128{0}, n, &n)) return fail(kCoefficientOverflow);
    u128 rest = den_mag / g;
    unsigned twos = 0, fives = 0;
    while (rest % 2 == 0) {
        rest /= 2;
        ++twos;
    }
    while (rest % 5 == 0) {
        rest /= 5;
        ++fives;
    }
    if (rest != 1) return fail(kNotFinite);
    const unsigned k = std::max(twos, fives);
    if (k > 255) return fail(kShiftExceedsU8);
    const unsigned scale = std::max<unsigned>(k, min_scale);
    for (unsigned i = twos; i < scale; ++i)
        if (__builtin_mul_overflow(n, 2, &n)) return fail(kCoefficientOverflow);
    for (unsigned i = fives; i < scale; ++i)
        if (__builtin_mul_overflow(n, 5, &n)) return fail(kCoefficientOverflow);
    return DecimalParts{n, static_cast<std::uint8_t>(scale)};
}

Result from_rational_rounded(i128 numerator, i128 denominator) {
    if (denominator == 0) return fail(kDivisionByZero);
    if (numerator == 0) return DecimalParts{0, 0};
    if (numerator == kI128Min || denominator == kI128Min) return fail(kDivisionOverflow);
    const u128 a = magnitude(numerator), b = magnitude(denominator);
    const bool negative = (numerator < 0) != (denominator < 0);

    int order;  // the exponent of the quotient's leading digit
    if (a >= b) {
        order = static_cast<int>(digit_count(a / b)) - 1;
    } else {
        u128 shifted = a;
        order = 0;
        do {
            if (__builtin_mul_overflow(shifted, static_cast<u128>(10), &shifted)) return fail(kDivisionOverflow);
            --order;
        } while (shifted < b);
    }
    if (order > 27) return fail(kExponentExceeds);
    int scale = 27 - order;
    if (scale > static_cast<int>(kMaxPow10)) return fail(kScalingOverflow);
    u128 scaled_a;
    if (__builtin_mul_overflow(a, u128_pow10(static_cast<unsigned>(scale)), &scaled_a)) return fail(kDivisionOverflow);
    u128 q = scaled_a / b;
    if (!round_half_even(q, scaled_a % b, b)) return fail(kDivisionOverflow);
    if (q >= kTenPow28) {
        if (order == 27) return fail(kExponentExceeds);
        q /= 10;
        --scale;
    }
    const i128 signed_q = static_cast<i128>(q);
    return DecimalParts{negative ? -signed_q : signed_q, static_cast<std::uint8_t>(scale)};
}

// ---- Operations -----------------------------------------------------------------------------

Result add_int(const DecimalParts& d, i128 n) {
    const std::string text = "Decimal addition overflow";
    auto m = scaled(n, d.scale, text);
    if (!m) return std::unexpected(m.error());
    i128 r;
    if (__builtin_add_overflow(d.coefficient, *m, &r)) return fail(text);
    return DecimalParts{r, d.scale};
}

Result subtract_int(const DecimalParts& d, i128 n) {
    const std::string text = "Decimal subtraction overflow";
    auto m = scaled(n, d.scale, text);
    if (!m) return std::unexpected(m.error());
    i128 r;
    if (__builtin_sub_overflow(d.coefficient, *m, &r)) return fail(text);
    return DecimalParts{r, d.scale};
}

Result int_subtract(i128 n, const DecimalParts& d) {
    const std::string text = "Decimal subtraction overflow";
    auto m = scaled(n, d.scale, text);
    if (!m) return std::unexpected(m.error());
    i128 r;
    if (__builtin_sub_overflow(*m, d.coefficient, &r)) return fail(text);
    return DecimalParts{r, d.scale};
}

Result multiply_int(const DecimalParts& d, i128 n) {
    i128 r;
    if (__builtin_mul_overflow(d.coefficient, n, &r)) return fail("Decimal multiplication overflow");
    return DecimalParts{r, d.scale};
}

Result divide_by_int(const DecimalParts& d, i128 n) {
    auto divisor = scaled(n, d.scale, kDivisionOverflow);
    if (!divisor) return std::unexpected(divisor.error());
    if (auto exact = from_rational_exact_with_min_shift(d.coefficient, *divisor, d.scale)) return exact;
    return from_rational_rounded(d.coefficient, *divisor);
}

Result int_divide_by(i128 n, const DecimalParts& d) {
    if (d.coefficient == 0) return fail(kDivisionByZero);
    auto dividend = scaled(n, d.scale, kDivisionOverflow);
    if (!dividend) return std::unexpected(dividend.error());
    if (auto exact = from_rational_exact_with_min_shift(*dividend, d.coefficient, 0)) return exact;
    return from_rational_rounded(*dividend, d.coefficient);
}

// C++ division truncates toward zero and its remainder takes the dividend's sign, as these
// operations require.
Result modulo_int(const DecimalParts& d, i128 n) {
    auto divisor = scaled(n, d.scale, "Decimal modulo overflow");
    if (!divisor) return std::unexpected(divisor.error());
    if (*divisor == 0) return fail(kDivisionByZero);
    if (d.coefficient == kI128Min && *divisor == -1) return fail(kDivisionOverflow);
    return DecimalParts{d.coefficient % *divisor, d.scale};
}

Result int_modulo_by(i128 n, const DecimalParts& d) {
    if (d.coefficient == 0) return fail("Modulo by zero");
    auto dividend = scaled(n, d.scale, "Decimal modulo overflow");
    if (!dividend) return std::unexpected(dividend.error());
    if (*dividend == kI128Min && d.coefficient == -1) return fail(kDivisionOverflow);
    return DecimalParts{*dividend % d.coefficient, d.scale};
}

Result floor_divide_by_int(const DecimalParts& d, i128 n) {
    auto divisor = scaled(n, d.scale, "Decimal floor division overflow");
    if (!divisor) return std::unexpected(divisor.error());
    if (*divisor == 0) return fail(kDivisionByZero);
    if (d.coefficient == kI128Min && *divisor == -1) return fail(kDivisionOverflow);
    return DecimalParts{d.coefficient / *divisor, 0};
}

Result int_floor_divide_by(i128 n, const DecimalParts& d) {
    if (d.coefficient == 0) return fail(kDivisionByZero);
    auto dividend = scaled(n, d.scale, "Decimal floor division overflow");
    if (!dividend) return std::unexpected(dividend.error());
    if (*dividend == kI128Min && d.coefficient == -1) return fail(kDivisionOverflow);
    return DecimalParts{*dividend / d.coefficient, 0};
}

Result pow_int(const DecimalParts& d, i128 exponent) {
    if (exponent >= 0) {
        if (d.coefficient == 0) {
            if (exponent == 0) return fail("Invalid operation: zero to the power of zero");
            return DecimalParts{0, 0};
        }
        if (exponent > static_cast<i128>(kMaxExponent)) return fail(kExponentTooLarge);
        const auto n = static_cast<std::uint64_t>(exponent);
        auto power = checked_pow_i128(d.coefficient, n);
        if (!power) return std::unexpected(power.error());
        const std::uint64_t scale = std::uint64_t{d.scale} * n;
        if (scale >= (std::uint64_t{1} << 32)) return fail("Decimal shift overflow");
        if (scale > 255) return fail(kShiftExceedsU8);
        return round_decimal_to_precision(*power, scale);
    }
    if (exponent == kI128Min || -exponent > static_cast<i128>(kMaxExponent)) return fail(kExponentTooLarge);
    if (d.coefficient == 0) return fail(kDivisionByZero);
    const auto n = static_cast<std::uint64_t>(-exponent);
    auto p = pow10(d.scale);
    if (!p) return std::unexpected(p.error());
    auto numerator = checked_pow_i128(*p, n);
    if (!numerator) return std::unexpected(numerator.error());
    auto denominator = checked_pow_i128(d.coefficient, n);
    if (!denominator) return std::unexpected(denominator.error());
    if (auto exact = from_rational_exact_with_min_shift(*numerator, *denominator, 0)) return exact;
    return from_rational_rounded(*numerator, *denominator);
}

Result int_pow(i128 n, const DecimalParts& exponent) {
    auto p = pow10(exponent.scale);
    if (!p) return std::unexpected(p.error());
    if (exponent.coefficient % *p != 0) return fail("Decimal exponent must be an integer");
    const i128 k = exponent.coefficient / *p;
    if (k >= 0) {
        if (k > static_cast<i128>(kMaxExponent)) return fail(kExponentTooLarge);
        if (k == 0) return DecimalParts{1, 0};
        auto power = checked_pow_i128(n, static_cast<std::uint64_t>(k));
        if (!power) return std::unexpected(power.error());
        return DecimalParts{*power, 0};
    }
    if (k == kI128Min || -k > static_cast<i128>(kMaxExponent)) return fail(kExponentTooLarge);
    if (n == 0) return fail(kDivisionByZero);
    auto denominator = checked_pow_i128(n, static_cast<std::uint64_t>(-k));
    if (!denominator) return std::unexpected(denominator.error());
    if (auto exact = from_rational_exact_with_min_shift(1, *denominator, 0)) return exact;
    return from_rational_rounded(1, *denominator);
}

}  // namespace qel::layout_types::decimal

namespace qel::layout_types {

Decimal_ Decimal_::from_parts(__int128 coefficient, std::uint8_t scale) {
    auto bytes = decimal::encode(coefficient, scale);
    return at(copy_to_shelf(bytes));
}

std::expected<Decimal_, std::string> Decimal_::from_str(std::string_view text) {
    auto d = decimal::from_str(text);
    if (!d) return std::unexpected(std::move(d.error()));
    return from_parts(d->coefficient, d->scale);
}

// Only the bytes the nested header announces are read, so a broken nested value reports itself
// here rather than in the general sizing.
static ValueBytes decimal_bytes_at(const std::uint8_t* p) {
    std::size_t width = 0;
    switch (p[2]) {
        case 9: case 79: width = 1; break;
        case 10: case 13: width = 4; break;
        case 11: case 14: width = 8; break;
        case 12: width = 16; break;
        default: break;
    }
    return {p, 3 + width};
}

__int128 Decimal_::decimal_coeff() const { return decimal::decimal_coeff(decimal_bytes_at(ptr())); }

DecimalParts Decimal_::parts() const { return decimal::parts(decimal_bytes_at(ptr())); }

std::string Decimal_::pretty_print() const { return decimal::pretty_print(parts()); }

}  // namespace qel::layout_types
