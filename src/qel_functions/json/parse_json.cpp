// `parse_json`: the lenient reader. Objects take members with or without commas and allow one
// before the closing brace; arrays do not. Any escaped character stands for itself, raw control
// bytes stay in strings, and whatever follows the root value is not looked at.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "qel_functions/json/json_common.hpp"
#include "qel_functions/json/json_reading.hpp"
#include "various/utf8.hpp"

namespace qel::qel_functions::json {

using namespace layout_types;
using namespace detail;

namespace {

// A refused text: the report that goes into the panic.
struct Refusal {
    std::string report;
};

[[noreturn, gnu::cold]] void unescape_failure(const char* what) {
    panic(std::string("Failed to unescape string: ") + what);
}

// The characters between a string's quotes, escapes decoded.
std::string unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    const auto quad = [&](std::size_t at) -> long {
        if (at + 4 > raw.size()) return -1;
        long v = 0;
        for (std::size_t k = at; k < at + 4; ++k) {
            const int d = hex_digit(static_cast<unsigned char>(raw[k]));
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        return v;
    };
    while (i < raw.size()) {
        const char c = raw[i];
        if (c != '\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        const char e = raw[i + 1];  // the content rule puts a character behind every backslash
        switch (e) {
        case 'b': out.push_back('\b'); i += 2; continue;
        case 'f': out.push_back('\f'); i += 2; continue;
        case 'n': out.push_back('\n'); i += 2; continue;
        case 'r': out.push_back('\r'); i += 2; continue;
        case 't': out.push_back('\t'); i += 2; continue;
        case 'u': break;
        default: {
            // Any other character, '"', '/' and '\\' among them, stands for itself.
            const std::size_t n = std::max<std::size_t>(1, various::utf8_sequence_length(raw.substr(i + 1, 4)));
            out.append(raw.substr(i + 1, n));
            i += 1 + n;
            continue;
        }
        }
        const long high = quad(i + 2);
        if (high < 0) unescape_failure("Invalid Unicode escape");
        i += 6;
        if (high >= 0xDC00 && high <= 0xDFFF) unescape_failure("Invalid Unicode character");
        if (high >= 0xD800 && high <= 0xDBFF) {
            if (i + 1 >= raw.size() || raw[i] != '\\' || raw[i + 1] != 'u') unescape_failure("Expected low surrogate");
            const long low = quad(i + 2);
            if (low < 0) unescape_failure("Invalid Unicode escape");
            if (low < 0xDC00 || low > 0xDFFF) unescape_failure("Invalid low surrogate");
            i += 6;
            append_utf8(out, static_cast<char32_t>(0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00)));
        } else {
            append_utf8(out, static_cast<char32_t>(high));
        }
    }
    return out;
}

class LenientReader {
public:
    explicit LenientReader(std::string_view text) : s_(text) {}

    Any0_ root() {
        sp();
        return value("value");
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;

    bool at(char c) const noexcept { return pos_ < s_.size() && s_[pos_] == c; }
    void sp() noexcept {
        while (pos_ < s_.size() && is_json_space(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }

    [[noreturn, gnu::cold]] void refuse(std::string_view expected, std::string_view context) const {
        std::string report = "expected " + std::string(expected) + " at byte " + std::to_string(pos_);
        if (pos_ >= s_.size()) report += " (end of text)";
        report += ", in ";
        report += context;
        throw Refusal{std::move(report)};
    }

    bool literal(std::string_view word) noexcept {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // The first of object, array, string, number, boolean and null that fits; the byte decides.
    Any0_ value(std::string_view context) {
        if (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '{' || c == '[') return container(c == '{');
            if (c == '"') return string_value(string_content());
            if (c == '-' || (c >= '0' && c <= '9')) {
                if (auto n = number()) return *n;
            }
            if (literal("true")) return bool_value(true);
            if (literal("false")) return bool_value(false);
            if (literal("null")) return nil_value();
        }
        refuse("object, array, string, number, boolean or null", context);
    }

    // '"', the raw content, '"'; the content decoded.
    std::string string_content() {
        ++pos_;
        const std::size_t start = pos_;
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '"') break;
            if (c == '\\') {
                if (pos_ + 1 >= s_.size()) break;
                pos_ += 1 + std::max<std::size_t>(1, various::utf8_sequence_length(s_.substr(pos_ + 1, 4)));
                continue;
            }
            ++pos_;
        }
        if (pos_ > s_.size()) pos_ = s_.size();
        if (!at('"')) refuse("'\"'", "string");
        const std::string_view raw = s_.substr(start, pos_ - start);
        ++pos_;
        return unescape(raw);
    }

    std::optional<Any0_> number() {
        const std::size_t start = pos_;
        std::size_t p = pos_;
        const auto digit = [&](std::size_t at) { return at < s_.size() && s_[at] >= '0' && s_[at] <= '9'; };
        if (s_[p] == '-') ++p;
        if (!digit(p)) return std::nullopt;
        if (s_[p] == '0') {
            ++p;
        } else {
            while (digit(p)) ++p;
        }
        bool is_float = false;
        if (p < s_.size() && s_[p] == '.' && digit(p + 1)) {
            p += 1;
            while (digit(p)) ++p;
            is_float = true;
        }
        if (p < s_.size() && (s_[p] == 'e' || s_[p] == 'E')) {
            std::size_t q = p + 1;
            if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
            if (digit(q)) {
                while (digit(q)) ++q;
                p = q;
                is_float = true;
            }
        }
        pos_ = p;
        const std::string_view text = s_.substr(start, p - start);
        if (is_float) return float64_value(decimal_to_double(text));
        std::int64_t v = 0;
        if (!parse_i64(text, v))
            panic(std::string("called `Result::unwrap()` on an `Err` value: ParseIntError { kind: ") +
                  (text[0] == '-' ? "NegOverflow" : "PosOverflow") + " }");
        return int64_value(v);
    }

    Any0_ container(bool object) {
        if (++depth_ > kMaxJsonDepth) throw Refusal{"JSON nesting too deep at byte " + std::to_string(pos_)};
        ++pos_;
        Any0_ result = object ? read_object() : read_array();
        --depth_;
        return result;
    }

    Any0_ read_array() {
        std::vector<Any0_> elements;
        sp();
        if (!at(']')) {
            elements.push_back(value("array"));
            for (;;) {
                const std::size_t before = pos_;
                sp();
                if (!at(',')) {
                    pos_ = before;
                    break;
                }
                ++pos_;
                sp();
                elements.push_back(value("array"));
            }
        }
        sp();
        if (!at(']')) refuse("']'", "array");
        ++pos_;
        return build_array(elements);
    }

    Any0_ read_object() {
        std::vector<std::pair<Any0_, Any0_>> members;
        for (;;) {
            sp();
            if (!at('"')) break;
            Any0_ key = string_value(string_content());
            sp();
            if (!at(':')) refuse("':'", "object");
            ++pos_;
            sp();
            Any0_ v = value("object");
            members.emplace_back(key, v);
            // A comma after a member is optional, and may also stand before the closing brace.
            const std::size_t before = pos_;
            sp();
            if (at(',')) ++pos_;
            else pos_ = before;
        }
        if (!at('}')) refuse("'}'", "object");
        ++pos_;
        return build_dict(members);
    }
};

}  // namespace

Any0_ parse_json(std::string_view text) {
    try {
        LenientReader reader(text);
        return reader.root();
    } catch (Refusal& r) {
        std::string message = "Failed to parse JSON in 'parse_json': ";
        kit::append_debug_str(message, "Parse error: " + r.report);
        panic(message);
    }
}

}  // namespace qel::qel_functions::json

QEL_COMPILED_METHOD(parse_json, 8da1bad425c05d305257, 83f84efb040886dadb0b, Any0_, (String_, data_flow_arg)) {
    return qel::qel_functions::json::parse_json(data_flow_arg.as_str());
}
