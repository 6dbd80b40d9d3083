#include "kit/debug_text.hpp"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include "kit/utf8.hpp"

namespace qel::kit {
namespace {

// Decodes one UTF-8 sequence at s[i]; invalid bytes decode as U+FFFD, one byte at a time.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) { ++i; return b0; }
    int len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
    if (len == 0 || i + len > s.size() || b0 > 0xF4) { ++i; return 0xFFFD; }
    char32_t c = b0 & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        c = (c << 6) | (b & 0x3F);
    }
    i += len;
    return c;
}


bool is_printable(char32_t c) {
    if (c == U' ') return true;
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR: case U_FORMAT_CHAR: case U_SURROGATE: case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED: case U_LINE_SEPARATOR: case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
        return false;
    default:
        return true;
    }
}

void append_escaped(std::string& out, char32_t c, bool in_str) {
    switch (c) {
    case U'\0': out += "\\0"; return;
    case U'\t': out += "\\t"; return;
    case U'\r': out += "\\r"; return;
    case U'\n': out += "\\n"; return;
    case U'\\': out += "\\\\"; return;
    case U'"': out += in_str ? "\\\"" : "\""; return;
    case U'\'': out += in_str ? "'" : "\\'"; return;
    default: break;
    }
    if (c >= 0x20 && c < 0x7F) { out += static_cast<char>(c); return; }
    bool extend = c >= 0x80 && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND);
    if (!extend && is_printable(c)) { append_utf8(out, c); return; }
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(c), 16);
    out += "\\u{";
    out.append(buf, r.ptr);
    out += '}';
}

// Shortest round-trip digits of a finite, non-zero |v|: the digit string and the decimal
// exponent of its first digit (v = d.ddd × 10^exp).
template <class F>
void shortest_digits(F v, std::string& digits, int& exp) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view s(buf, r.ptr - buf);
    auto e = s.find('e');
    digits.clear();
    for (char ch : s.substr(0, e))
        if (ch != '.') digits += ch;
    exp = 0;
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
}

template <class F>
std::string layout_plain(F v, bool force_fraction) {
    std::string out;
    if (std::signbit(v)) out += '-';
    F a = std::fabs(v);
    if (a == 0) { out += force_fraction ? "0.0" : "0"; return out; }
    std::string d;
    int exp;
    shortest_digits(a, d, exp);
    int n = static_cast<int>(d.size());
    if (exp >= 0) {
        if (n <= exp + 1) {
            out += d;
            out.append(exp + 1 - n, '0');
            if (force_fraction) out += ".0";
        } else {
            out.append(d, 0, exp + 1);
            out += '.';
            out.append(d, exp + 1);
        }
    } else {
        out += "0.";
        out.append(-exp - 1, '0');
        out += d;
    }
    return out;
}

template <class F>
std::string layout_exponent(F v) {
    std::string out;
    if (std::signbit(v)) out += '-';
    std::string d;
    int exp;
    shortest_digits(std::fabs(v), d, exp);
    out += d[0];
    if (d.size() > 1) {
        out += '.';
        out.append(d, 1);
    }
    out += 'e';
    out += std::to_string(exp);
    return out;
}

template <class F>
std::optional<std::string> non_finite(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    return std::nullopt;
}

template <class F>
std::string display_float(F v) {
    if (auto s = non_finite(v)) return *s;
    return layout_plain(v, false);
}

template <class F>
std::string debug_float(F v) {
    if (auto s = non_finite(v)) return *s;
    F a = std::fabs(v);
    if (a != 0 && (a < F(1e-4) || a >= F(1e16))) return layout_exponent(v);
    return layout_plain(v, true);
}

}  // namespace

void append_debug_str(std::string& out, std::string_view utf8) {
    out += '"';
    std::size_t i = 0;
    while (i < utf8.size()) append_escaped(out, next_code_point(utf8, i), true);
    out += '"';
}

std::string debug_str(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    append_debug_str(out, utf8);
    return out;
}

std::string debug_char(char32_t c) {
    std::string out = "'";
    append_escaped(out, c, false);
    out += '\'';
    return out;
}

std::string display_f64(double v) { return display_float(v); }
std::string display_f32(float v) { return display_float(v); }
std::string debug_f64(double v) { return debug_float(v); }
std::string debug_f32(float v) { return debug_float(v); }

std::string exact_fixed_f64(double v, int precision) {
    if (auto s = non_finite(v)) return *s;
    std::string buf(std::numeric_limits<double>::max_exponent10 + precision + 64, '\0');
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, precision);
    buf.resize(r.ptr - buf.data());
    return buf;
}

std::string to_string_u128(unsigned __int128 v) {
    if (v == 0) return "0";
    char buf[40];
    int i = 40;
    while (v) {
        buf[--i] = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    }
    return std::string(buf + i, 40 - i);
}

std::string to_string_i128(__int128 v) {
    if (v >= 0) return to_string_u128(static_cast<unsigned __int128>(v));
    return "-" + to_string_u128(-static_cast<unsigned __int128>(v));
}

std::string debug_option(const std::optional<std::string>& inner_debug) {
    if (!inner_debug) return "None";
    return "Some(" + *inner_debug + ")";
}

DebugStruct& DebugStruct::field(std::string_view name, std::string_view value_debug) {
    out_ += has_fields_ ? ", " : " { ";
    out_ += name;
    out_ += ": ";
    out_ += value_debug;
    has_fields_ = true;
    return *this;
}

std::string DebugStruct::finish() {
    if (has_fields_) out_ += " }";
    return std::move(out_);
}

DebugTuple& DebugTuple::field(std::string_view value_debug) {
    out_ += fields_ == 0 ? "(" : ", ";
    out_ += value_debug;
    ++fields_;
    return *this;
}

std::string DebugTuple::finish() {
    if (fields_ == 0 && anonymous_) return "()";
    if (fields_ > 0) {
        if (fields_ == 1 && anonymous_) out_ += ',';
        out_ += ')';
    }
    return std::move(out_);
}

DebugList& DebugList::entry(std::string_view value_debug) {
    if (has_entries_) out_ += ", ";
    out_ += value_debug;
    has_entries_ = true;
    return *this;
}

std::string DebugList::finish() {
    out_ += ']';
    return std::move(out_);
}

}  // namespace qel::kit
