#pragma once
// Exact decimals: coefficient × 10^-scale, the scale kept as written (1.5 and 1.50 differ).
//
// Encoding: header 92, the scale as u8, then the coefficient as one complete integer value.
// Writers use the narrowest of Int32, Int64 and Int128 (7, 11 or 19 bytes in all); readers take
// any of the seven integer layouts. The arithmetic with integers works on the parts and returns
// either new parts or the error text that callers show unchanged; nothing here writes a value.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::layout_types {

struct DecimalParts {
    __int128 coefficient = 0;
    std::uint8_t scale = 0;
    friend bool operator==(const DecimalParts&, const DecimalParts&) = default;
};

namespace decimal {

using Result = std::expected<DecimalParts, std::string>;

inline constexpr std::uint8_t kHeader = 92;

// The encoding of coefficient × 10^-scale: 7, 11 or 19 bytes.
std::vector<std::uint8_t> encode(__int128 coefficient, std::uint8_t scale);
inline std::vector<std::uint8_t> encode(const DecimalParts& d) { return encode(d.coefficient, d.scale); }

// Parses a decimal literal ("  -12.50  ", "5.", ".5"); the error texts are shown to users.
Result from_str(std::string_view text);

// The coefficient of an encoded decimal, widened to 128 bits. Bytes whose nested value is not
// an integer or is cut short are a broken invariant (panic).
__int128 decimal_coeff(ValueBytes encoded);
DecimalParts parts(ValueBytes encoded);

// "Decimal('12.50')".
std::string pretty_print(const DecimalParts& d);
// The number alone ("12.50", "-0.005").
std::string number_text(const DecimalParts& d);

// Equality of two decimal values is equality of their encodings: 1.5 and 1.50 differ, and so do
// the same number with coefficients of different widths.
bool encodings_equal(ValueBytes a, ValueBytes b) noexcept;

// ---- Arithmetic with integers (the integer widened to 128 bits by the caller) --------------

Result add_int(const DecimalParts& d, __int128 n);
Result subtract_int(const DecimalParts& d, __int128 n);
Result int_subtract(__int128 n, const DecimalParts& d);
Result multiply_int(const DecimalParts& d, __int128 n);
Result divide_by_int(const DecimalParts& d, __int128 n);
Result int_divide_by(__int128 n, const DecimalParts& d);
Result modulo_int(const DecimalParts& d, __int128 n);
Result int_modulo_by(__int128 n, const DecimalParts& d);
Result floor_divide_by_int(const DecimalParts& d, __int128 n);
Result int_floor_divide_by(__int128 n, const DecimalParts& d);
Result pow_int(const DecimalParts& d, __int128 exponent);
Result int_pow(__int128 n, const DecimalParts& exponent);

// Fractions as decimals: exactly, with the smallest scale not below the minimum; or rounded half
// to even to 28 significant digits.
Result from_rational_exact_with_min_shift(__int128 numerator, __int128 denominator, std::uint8_t min_scale);
Result from_rational_rounded(__int128 numerator, __int128 denominator);

// The steps the operations share.
std::expected<__int128, std::string> pow10(unsigned k);
std::expected<__int128, std::string> checked_pow_i128(__int128 base, std::uint64_t exponent);
std::expected<unsigned, std::string> decimal_digits_i128(__int128 coefficient);
Result round_decimal_to_precision(__int128 coefficient, std::uint64_t scale);

}  // namespace decimal
}  // namespace qel::layout_types
