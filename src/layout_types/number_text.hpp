#pragma once
// Reading numbers from text for the scalar constructors. The grammar is the value classes' own:
// integers are an optional sign and ASCII digits only; floats are an optional sign and either a
// decimal significand with an optional exponent or one of the words inf, infinity, nan in any
// letter case. No white space, underscores, radix prefixes or NaN payloads. Out-of-range float
// magnitudes become infinities or zeros of the same sign.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace qel::layout_types::number_text {

inline constexpr std::string_view kIntegerEmpty = "cannot parse integer from empty string";
inline constexpr std::string_view kInvalidDigit = "invalid digit found in string";
inline constexpr std::string_view kTooLarge = "number too large to fit in target type";
inline constexpr std::string_view kTooSmall = "number too small to fit in target type";
inline constexpr std::string_view kFloatEmpty = "cannot parse float from empty string";
inline constexpr std::string_view kInvalidFloat = "invalid float literal";

// Signed: an optional "+" or "-", then digits. Unsigned: an optional "+" only (a "-" is an
// invalid digit). Digits are taken one at a time, so the first failure met decides the message.
std::expected<std::int8_t, std::string> parse_i8(std::string_view text);
std::expected<std::int64_t, std::string> parse_i64(std::string_view text);
std::expected<__int128, std::string> parse_i128(std::string_view text);
std::expected<std::uint8_t, std::string> parse_u8(std::string_view text);
std::expected<std::uint32_t, std::string> parse_u32(std::string_view text);
std::expected<std::uint64_t, std::string> parse_u64(std::string_view text);

// Correctly rounded to the nearest double or single-precision float (ties to even); a "-"
// flips the sign of whatever is read, a NaN's too.
std::expected<double, std::string> parse_f64(std::string_view text);
std::expected<float, std::string> parse_f32(std::string_view text);

}  // namespace qel::layout_types::number_text
