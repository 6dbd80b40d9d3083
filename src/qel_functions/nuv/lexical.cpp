// The token-level readers of the Nuv parser: trivia, identifiers and keywords, numbers, the
// special floats and the constructor literals of decimals, dates, times and times of day.
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "layout_types/inline_number.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "qel_functions/nuv/parser.hpp"

namespace qel::qel_functions::nuv {

using namespace layout_types;

namespace {

constexpr std::uint64_t kWhitespaceMask = (1ull << 9) | (1ull << 10) | (1ull << 12) | (1ull << 13) | (1ull << 32);

bool is_letter_or_underscore(unsigned char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

int digit_value(unsigned char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

bool is_radix_digit(unsigned char c, unsigned radix) noexcept { return digit_value(c) < static_cast<int>(radix); }

// The text with every '_' removed; a copy only when there is one to remove.
std::string_view clean_numeric_slice(std::string_view text, std::string& storage) {
    if (text.find('_') == std::string_view::npos) return text;
    storage.reserve(text.size());
    for (char c : text)
        if (c != '_') storage.push_back(c);
    return storage;
}

// The narrowest of Int32, Int64 and Int128 that holds the value.
Any0_ integer_value(__int128 v) {
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return inline_number<std::int32_t>(10, static_cast<std::int32_t>(v));
    if (v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max())
        return inline_number<std::int64_t>(11, static_cast<std::int64_t>(v));
    return inline_number<__int128>(12, v);
}

Any0_ float_value(double d) { return inline_number<double>(16, d); }

constexpr unsigned __int128 kI128MinMagnitude = static_cast<unsigned __int128>(1) << 127;

// Decimal text to binary64, correctly rounded; out of range gives an infinity or a zero.
std::optional<double> decimal_to_double(std::string_view text) {
    bool negative = false;
    std::string_view body = text;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    double d = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), d, std::chars_format::general);
    if (end != body.data() + body.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // The C library gives the saturated result (an infinity or a zero) with the range error.
        static locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
        const std::string copy(body);
        char* stop = nullptr;
        d = strtod_l(copy.c_str(), &stop, c_locale);
        if (stop != copy.c_str() + copy.size()) return std::nullopt;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -d : d;
}

}  // namespace

bool is_identifier_byte(unsigned char c) noexcept { return is_letter_or_underscore(c) || (c >= '0' && c <= '9'); }

bool is_whitespace_byte(unsigned char c) noexcept { return c <= 32 && ((kWhitespaceMask >> c) & 1); }

NilOrigin nil_origin_at(std::string_view text, std::size_t len, std::size_t pos) noexcept {
    auto word_at = [&](std::string_view w) {
        if (pos > len || len - pos < w.size() || text.compare(pos, w.size(), w) != 0) return false;
        return pos + w.size() == len || !is_identifier_byte(static_cast<unsigned char>(text[pos + w.size()]));
    };
    if (word_at("None")) return NilOrigin::None;
    if (word_at("nil")) return NilOrigin::Nil;
    return NilOrigin::Neither;
}

void Parser::whitespace() noexcept {
    const std::size_t n = source.size();
    while (pos < n) {
        const auto c = static_cast<unsigned char>(source[pos]);
        if (is_whitespace_byte(c)) {
            ++pos;
        } else if (c == '#') {
            while (pos < n && source[pos] != '\n' && source[pos] != '\r') ++pos;
        } else {
            break;
        }
    }
}

std::expected<std::string_view, std::string> Parser::identifier() {
    if (at_end() || !is_letter_or_underscore(static_cast<unsigned char>(source[pos])))
        return std::unexpected("expected Nuv identifier at byte " + std::to_string(pos));
    const std::uint64_t start = pos;
    while (pos < source.size() && is_identifier_byte(static_cast<unsigned char>(source[pos]))) ++pos;
    return source.substr(start, pos - start);
}

bool Parser::starts_with_at(std::string_view prefix) const noexcept {
    return pos <= source.size() && source.substr(pos).starts_with(prefix);
}

bool Parser::keyword_at(std::string_view keyword) const noexcept {
    if (!starts_with_at(keyword)) return false;
    const std::size_t after = pos + keyword.size();
    return after == source.size() || !is_identifier_byte(static_cast<unsigned char>(source[after]));
}

bool Parser::constructor_call_at(std::string_view name) const noexcept {
    if (!starts_with_at(name)) return false;
    std::size_t i = pos + name.size();
    if (i >= source.size() || is_identifier_byte(static_cast<unsigned char>(source[i]))) return false;
    while (i < source.size() && is_whitespace_byte(static_cast<unsigned char>(source[i]))) ++i;
    return i < source.size() && source[i] == '(';
}

std::expected<void, std::string> Parser::digit_part(unsigned radix, bool allow_leading_underscore) {
    const std::size_t n = source.size();
    if (allow_leading_underscore && at('_')) ++pos;
    if (pos >= n || !is_radix_digit(static_cast<unsigned char>(source[pos]), radix))
        return std::unexpected(std::string("Nuv numeric component requires a digit"));
    ++pos;
    while (pos < n) {
        const auto c = static_cast<unsigned char>(source[pos]);
        if (is_radix_digit(c, radix)) {
            ++pos;
        } else if (c == '_') {
            if (pos + 1 >= n || !is_radix_digit(static_cast<unsigned char>(source[pos + 1]), radix))
                return std::unexpected(std::string("Nuv numeric underscores must occur between digits"));
            pos += 2;
        } else {
            break;
        }
    }
    return {};
}

Parsed Parser::number() {
    const std::uint64_t start = pos;
    bool negative = false;
    if (at('-') || at('+')) {
        negative = source[pos] == '-';
        ++pos;
    }
    const std::uint64_t digits_start = pos;
    const std::size_t n = source.size();

    // Radix literals are magnitudes: no fraction, no exponent after them.
    if (at('0') && pos + 1 < n) {
        unsigned radix = 0;
        switch (source[pos + 1]) {
        case 'b': case 'B': radix = 2; break;
        case 'o': case 'O': radix = 8; break;
        case 'x': case 'X': radix = 16; break;
        default: break;
        }
        if (radix != 0) {
            pos += 2;
            const std::uint64_t run = pos;
            if (auto d = digit_part(radix, true); !d) return std::unexpected(d.error());
            unsigned __int128 magnitude = 0;
            const unsigned bits = radix == 2 ? 1 : radix == 8 ? 3 : 4;
            for (std::uint64_t i = run; i < pos; ++i) {
                const auto c = static_cast<unsigned char>(source[i]);
                if (c == '_') continue;
                if (magnitude >> (128 - bits) != 0) return std::unexpected(std::string("Nuv integer is outside u128 range"));
                magnitude = (magnitude << bits) | static_cast<unsigned>(digit_value(c));
            }
            if (negative) {
                if (magnitude > kI128MinMagnitude) return std::unexpected(std::string("Nuv integer is outside i128 range"));
                return integer_value(magnitude == kI128MinMagnitude ? std::numeric_limits<__int128>::min()
                                                                    : -static_cast<__int128>(magnitude));
            }
            if (magnitude >= kI128MinMagnitude) return std::unexpected(std::string("Nuv integer is outside i128 range"));
            return integer_value(static_cast<__int128>(magnitude));
        }
    }

    bool is_float = false;
    const bool integer_digits = !at('.');
    if (integer_digits)
        if (auto d = digit_part(10, false); !d) return std::unexpected(d.error());
    if (at('.')) {
        ++pos;
        is_float = true;
        if (pos < n && source[pos] >= '0' && source[pos] <= '9') {
            if (auto d = digit_part(10, false); !d) return std::unexpected(d.error());
        } else if (!integer_digits) {
            return std::unexpected(std::string("Nuv fraction requires digits"));
        }
    }
    if (at('e') || at('E')) {
        ++pos;
        is_float = true;
        if (at('+') || at('-')) ++pos;
        if (auto d = digit_part(10, false); !d) return std::unexpected(d.error());
    }

    std::string storage;
    const std::string_view text = clean_numeric_slice(source.substr(start, pos - start), storage);
    if (is_float) {
        auto d = decimal_to_double(text);
        if (!d) return std::unexpected(std::string("invalid Nuv float"));
        return float_value(*d);
    }

    const std::string_view literal = source.substr(digits_start, pos - digits_start);
    if (literal.size() > 1 && literal[0] == '0' && literal.find_first_not_of("0_") != std::string_view::npos)
        return std::unexpected(std::string("leading zeros in decimal Nuv integers are not permitted"));
    unsigned __int128 magnitude = 0;
    const unsigned __int128 limit = negative ? kI128MinMagnitude : kI128MinMagnitude - 1;
    for (char c : literal) {
        if (c == '_') continue;
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (magnitude > (limit - digit) / 10) return std::unexpected(std::string("Nuv integer is outside i128 range"));
        magnitude = magnitude * 10 + digit;
    }
    if (negative)
        return integer_value(magnitude == kI128MinMagnitude ? std::numeric_limits<__int128>::min()
                                                            : -static_cast<__int128>(magnitude));
    return integer_value(static_cast<__int128>(magnitude));
}

Parsed Parser::special_float() {
    // float('inf'), float("-inf"), float('nan') and their other quote: 12 or 13 bytes exactly.
    const std::string_view rest = source.substr(pos);
    auto fail = [] { return std::unexpected(std::string("invalid Nuv special float")); };
    if (rest.size() < 12 || !rest.starts_with("float(")) return fail();
    const char q = rest[6];
    if (q != '\'' && q != '"') return fail();
    struct Form {
        std::string_view word;
        double value;
    };
    const Form forms[] = {{"inf", std::numeric_limits<double>::infinity()},
                          {"-inf", -std::numeric_limits<double>::infinity()},
                          {"nan", std::bit_cast<double>(0x7FF8000000000000ull)}};
    for (const Form& f : forms) {
        const std::string_view body = rest.substr(7);
        if (body.size() >= f.word.size() + 2 && body.starts_with(f.word) && body[f.word.size()] == q &&
            body[f.word.size() + 1] == ')') {
            pos += 7 + f.word.size() + 2;
            return float_value(f.value);
        }
    }
    return fail();
}

ParsedText Parser::constructor_string(std::size_t name_length) {
    pos += name_length;
    whitespace();
    if (!at('(')) return std::unexpected(std::string("expected Nuv constructor argument"));
    ++pos;
    whitespace();
    if (!at('"') && !at('\'')) return std::unexpected(std::string("expected quoted Nuv constructor argument"));
    auto text = string(source[pos]);
    if (!text) return text;
    whitespace();
    if (!at(')')) return std::unexpected(std::string("expected closing Nuv constructor parenthesis"));
    ++pos;
    return text;
}

namespace {

template <class Make>
Parsed constructor_literal(Parser& p, std::size_t name_length, std::string_view what, Make make) {
    auto text = p.constructor_string(name_length);
    if (!text) return std::unexpected(std::move(text.error()));
    auto v = make(text->view());
    if (!v) return std::unexpected("invalid Nuv " + std::string(what) + " value: " + v.error());
    return Any0_::from(*v);
}

}  // namespace

Parsed Parser::decimal_value() {
    return constructor_literal(*this, 7, "Decimal", [](std::string_view t) { return Decimal_::from_str(t); });
}
Parsed Parser::date_value() {
    return constructor_literal(*this, 4, "Date", [](std::string_view t) { return Date_::new_(t); });
}
Parsed Parser::time_value() {
    return constructor_literal(*this, 4, "Time", [](std::string_view t) { return Time_::new_(t); });
}
Parsed Parser::civil_time_value() {
    return constructor_literal(*this, 9, "CivilTime", [](std::string_view t) { return CivilTime_::new_(t); });
}

}  // namespace qel::qel_functions::nuv
