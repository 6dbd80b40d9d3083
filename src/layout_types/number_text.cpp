#include "layout_types/number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace qel::layout_types::number_text {
namespace {

template <class T>
std::expected<T, std::string> parse_integer(std::string_view text) {
    if (text.empty()) return std::unexpected(std::string(kIntegerEmpty));
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '+') {
        i = 1;
    } else if (text[0] == '-' && std::is_signed_v<T>) {
        negative = true;
        i = 1;
    }
    if (i == text.size()) return std::unexpected(std::string(kInvalidDigit));
    T value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::unexpected(std::string(kInvalidDigit));
        const T digit = static_cast<T>(c - '0');
        // Accumulating toward the sign keeps the most negative value reachable.
        if (__builtin_mul_overflow(value, T(10), &value) ||
            (negative ? __builtin_sub_overflow(value, digit, &value) : __builtin_add_overflow(value, digit, &value)))
            return std::unexpected(std::string(negative ? kTooSmall : kTooLarge));
    }
    return value;
}

bool equals_ignoring_case(std::string_view a, std::string_view lower) {
    if (a.size() != lower.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the unsigned text is a decimal significand with an optional exponent; on success
// `magnitude_exponent` is the power of ten of the first significant digit plus one (how far the
// value lies from 1), saturated, or none when every digit is zero.
bool is_decimal_literal(std::string_view t, long long& magnitude_exponent, bool& all_zero) {
    std::size_t i = 0, digits = 0;
    long long first_significant = 0;  // position relative to the point, counted as below
    bool seen_significant = false;
    long long integer_digits = 0;
    for (; i < t.size() && is_digit(t[i]); ++i, ++digits, ++integer_digits) {
        if (!seen_significant && t[i] != '0') {
            seen_significant = true;
            first_significant = integer_digits;  // index among integer digits
        }
    }
    long long lead = 0;  // digits before the first significant digit after the point
    if (i < t.size() && t[i] == '.') {
        ++i;
        long long k = 0;
        for (; i < t.size() && is_digit(t[i]); ++i, ++digits, ++k) {
            if (!seen_significant && t[i] != '0') {
                seen_significant = true;
                lead = k;
                first_significant = -1;
            }
        }
    }
    if (digits == 0) return false;
    long long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
        const std::size_t start = i;
        for (; i < t.size() && is_digit(t[i]); ++i)
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (t[i] - '0');
        if (i == start) return false;
        if (negative) exponent = -exponent;
    }
    if (i != t.size()) return false;
    all_zero = !seen_significant;
    if (seen_significant) {
        const long long position = first_significant >= 0 ? integer_digits - first_significant : -lead;
        magnitude_exponent = position + exponent;
    }
    return true;
}

template <class F>
std::expected<F, std::string> parse_float(std::string_view text) {
    if (text.empty()) return std::unexpected(std::string(kFloatEmpty));
    bool negative = false;
    std::string_view t = text;
    if (t[0] == '+' || t[0] == '-') {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    F value;
    if (equals_ignoring_case(t, "inf") || equals_ignoring_case(t, "infinity")) {
        value = std::numeric_limits<F>::infinity();
    } else if (equals_ignoring_case(t, "nan")) {
        value = std::numeric_limits<F>::quiet_NaN();
    } else {
        long long magnitude = 0;
        bool all_zero = true;
        if (!is_decimal_literal(t, magnitude, all_zero)) return std::unexpected(std::string(kInvalidFloat));
        auto r = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range) {
            // Too large becomes infinity, too small zero; the reader reports both alike.
            value = (!all_zero && magnitude > 0) ? std::numeric_limits<F>::infinity() : F(0);
        } else if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
            return std::unexpected(std::string(kInvalidFloat));
        }
    }
    return negative ? -value : value;
}

}  // namespace

std::expected<std::int8_t, std::string> parse_i8(std::string_view t) { return parse_integer<std::int8_t>(t); }
std::expected<std::int64_t, std::string> parse_i64(std::string_view t) { return parse_integer<std::int64_t>(t); }
std::expected<__int128, std::string> parse_i128(std::string_view t) { return parse_integer<__int128>(t); }
std::expected<std::uint8_t, std::string> parse_u8(std::string_view t) { return parse_integer<std::uint8_t>(t); }
std::expected<std::uint32_t, std::string> parse_u32(std::string_view t) { return parse_integer<std::uint32_t>(t); }
std::expected<std::uint64_t, std::string> parse_u64(std::string_view t) { return parse_integer<std::uint64_t>(t); }
std::expected<double, std::string> parse_f64(std::string_view t) { return parse_float<double>(t); }
std::expected<float, std::string> parse_f32(std::string_view t) { return parse_float<float>(t); }

}  // namespace qel::layout_types::number_text
