// `parse_json_simd`: the strict reader. Exactly RFC 8259: one root value, commas between members
// only, the JSON escapes only, no raw control bytes in strings, no leading zeroes, 64-bit
// integers. The ends of strings are found from the hazard offsets (control bytes, quotes,
// backslashes) scanned once per text, so string content is never read byte by byte.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "qel_functions/json/json_common.hpp"
#include "qel_functions/json/json_reading.hpp"

namespace qel::qel_functions::json {

using namespace layout_types;
using namespace detail;

namespace {

struct Refusal {
    std::string message;
};

[[noreturn, gnu::cold]] void refuse(std::string message) { throw Refusal{std::move(message)}; }
[[noreturn, gnu::cold]] void refuse_at(std::string_view what, std::size_t pos) {
    refuse(std::string(what) + " at byte " + std::to_string(pos));
}

class StrictReader {
public:
    explicit StrictReader(std::string_view text) : s_(text) { scan_json_hazards(text, hazards_); }

    Any0_ root() {
        Any0_ v = value();
        ws();
        if (pos_ < s_.size()) refuse_at("unexpected trailing input", pos_);
        return v;
    }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    std::vector<std::uint64_t> hazards_;
    std::size_t cursor_ = 0;

    bool at(char c) const noexcept { return pos_ < s_.size() && s_[pos_] == c; }
    void ws() noexcept {
        while (pos_ < s_.size() && is_json_space(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    bool digit(std::size_t at) const noexcept { return at < s_.size() && s_[at] >= '0' && s_[at] <= '9'; }

    void word(std::string_view w) {
        if (s_.substr(pos_, w.size()) != w) refuse_at("expected JSON value", pos_);
        pos_ += w.size();
    }

    Any0_ value() {
        ws();
        if (pos_ >= s_.size()) refuse_at("expected JSON value", pos_);
        switch (s_[pos_]) {
        case '"': {
            const std::string text = string();
            return string_value(text);
        }
        case '[': return container(false);
        case '{': return container(true);
        case 't': word("true"); return bool_value(true);
        case 'f': word("false"); return bool_value(false);
        case 'n': word("null"); return nil_value();
        default:
            if (s_[pos_] == '-' || digit(pos_)) return number();
            refuse_at("expected JSON value", pos_);
        }
    }

    Any0_ number() {
        const std::size_t start = pos_;
        if (at('-')) ++pos_;
        if (!digit(pos_)) refuse("invalid JSON number");
        if (s_[pos_] == '0') {
            ++pos_;
            if (digit(pos_)) refuse("JSON numbers cannot have leading zeroes");
        } else {
            while (digit(pos_)) ++pos_;
        }
        bool is_float = false;
        if (at('.')) {
            ++pos_;
            if (!digit(pos_)) refuse("JSON fraction requires digits");
            while (digit(pos_)) ++pos_;
            is_float = true;
        }
        if (at('e') || at('E')) {
            ++pos_;
            if (at('+') || at('-')) ++pos_;
            if (!digit(pos_)) refuse("JSON exponent requires digits");
            while (digit(pos_)) ++pos_;
            is_float = true;
        }
        const std::string_view text = s_.substr(start, pos_ - start);
        if (is_float) return float64_value(decimal_to_double(text));
        std::int64_t v = 0;
        if (!parse_i64(text, v)) refuse("JSON integer is outside i64 range");
        return int64_value(v);
    }

    Any0_ container(bool object) {
        if (++depth_ > kMaxJsonDepth) refuse_at("JSON nesting too deep", pos_);
        ++pos_;
        Any0_ result = object ? read_object() : read_array();
        --depth_;
        return result;
    }

    Any0_ read_array() {
        std::vector<Any0_> elements;
        ws();
        if (at(']')) {
            ++pos_;
            return build_array(elements);
        }
        for (;;) {
            elements.push_back(value());
            ws();
            if (at(',')) {
                ++pos_;
                ws();
                if (at(']')) refuse("trailing comma in JSON array");
                continue;
            }
            if (at(']')) {
                ++pos_;
                return build_array(elements);
            }
            refuse("expected comma or closing bracket in JSON array");
        }
    }

    Any0_ read_object() {
        std::vector<std::pair<Any0_, Any0_>> members;
        ws();
        if (at('}')) {
            ++pos_;
            return build_dict(members);
        }
        for (;;) {
            ws();
            if (!at('"')) refuse("JSON object keys must be strings");
            const std::string key_text = string();
            Any0_ key = string_value(key_text);
            ws();
            if (!at(':')) refuse_at("expected ':'", pos_);
            ++pos_;
            Any0_ v = value();
            members.emplace_back(key, v);
            ws();
            if (at(',')) {
                ++pos_;
                ws();
                if (at('}')) refuse("trailing comma in JSON object");
                continue;
            }
            if (at('}')) {
                ++pos_;
                return build_dict(members);
            }
            refuse("expected comma or closing brace in JSON object");
        }
    }

    // Strings are read in text order, so the next hazard is almost always at or just after the
    // cursor: a few steps from it first, a binary search over the rest only past that.
    std::size_t hazard_at_or_after(std::size_t offset) noexcept {
        std::size_t h = cursor_;
        for (int step = 0; step < 8 && h < hazards_.size() && hazards_[h] < offset; ++step) ++h;
        if (h < hazards_.size() && hazards_[h] < offset)
            h = static_cast<std::size_t>(std::lower_bound(hazards_.begin() + static_cast<std::ptrdiff_t>(h), hazards_.end(), offset) -
                                         hazards_.begin());
        cursor_ = h;
        return h;
    }

    long hex_quad(std::size_t at) const {
        if (at > s_.size() || s_.size() - at < 4) refuse("incomplete Unicode escape");
        long v = 0;
        for (std::size_t k = at; k < at + 4; ++k) {
            const int d = hex_digit(static_cast<unsigned char>(s_[k]));
            if (d < 0) refuse("invalid Unicode escape");
            v = v * 16 + d;
        }
        return v;
    }

    // '"', the content up to the closing quote, escapes decoded.
    std::string string() {
        ws();
        if (!at('"')) refuse_at("expected '\"'", pos_);
        ++pos_;
        std::size_t last = pos_;
        std::string out;
        bool built = false;
        std::size_t h = hazard_at_or_after(pos_);
        for (;;) {
            if (h >= hazards_.size()) refuse("unterminated JSON string");
            const std::size_t p = hazards_[h];
            const char c = s_[p];
            if (c == '"') {
                pos_ = p + 1;
                if (!built) return std::string(s_.substr(last, p - last));
                out.append(s_.substr(last, p - last));
                return out;
            }
            if (c != '\\') refuse("unescaped control character in JSON string");
            if (!built) {
                out.reserve(p - last + 16);
                built = true;
            }
            out.append(s_.substr(last, p - last));
            last = escape(p, out);
            h = hazard_at_or_after(last);
        }
    }

    // Decodes the escape whose backslash is at `p`; the offset behind it.
    std::size_t escape(std::size_t p, std::string& out) const {
        if (p + 1 >= s_.size()) refuse("unterminated JSON escape");
        switch (s_[p + 1]) {
        case '"': out.push_back('"'); return p + 2;
        case '/': out.push_back('/'); return p + 2;
        case '\\': out.push_back('\\'); return p + 2;
        case 'b': out.push_back('\b'); return p + 2;
        case 'f': out.push_back('\f'); return p + 2;
        case 'n': out.push_back('\n'); return p + 2;
        case 'r': out.push_back('\r'); return p + 2;
        case 't': out.push_back('\t'); return p + 2;
        case 'u': break;
        default: refuse("invalid JSON escape");
        }
        const long high = hex_quad(p + 2);
        if (high >= 0xDC00 && high <= 0xDFFF) refuse("lone low surrogate");
        if (high < 0xD800 || high > 0xDBFF) {
            append_utf8(out, static_cast<char32_t>(high));
            return p + 6;
        }
        const std::size_t q = p + 6;
        if (q + 1 >= s_.size() || s_[q] != '\\' || s_[q + 1] != 'u') refuse("high surrogate without low surrogate");
        const long low = hex_quad(q + 2);
        if (low < 0xDC00 || low > 0xDFFF) refuse("invalid low surrogate");
        append_utf8(out, static_cast<char32_t>(0x10000 + (high - 0xD800) * 0x400 + (low - 0xDC00)));
        return q + 6;
    }
};

}  // namespace

Any0_ parse_json_simd(std::string_view text) {
    try {
        StrictReader reader(text);
        return reader.root();
    } catch (Refusal& r) {
        std::string message = "Failed to parse JSON in 'parse_json_simd': ";
        kit::append_debug_str(message, r.message);
        panic(message);
    }
}

}  // namespace qel::qel_functions::json

QEL_COMPILED_METHOD(parse_json_simd, b1731097652a70c115f2, 0d5eafb8512b324f9823, Any0_, (String_, data_flow_arg)) {
    return qel::qel_functions::json::parse_json_simd(data_flow_arg.as_str());
}
