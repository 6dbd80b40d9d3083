// Quoted text in Nuv: short and triple-quoted strings with escapes, raw strings, hash-delimited
// raw strings and byte strings. A literal's end is found by jumping between the hazard offsets
// (quotes and backslashes) recorded once per text, never by scanning its content.
#include <algorithm>
#include <array>
#include <cstring>

#include "qel_functions/nuv/parser.hpp"
#include "various/memory/builders.hpp"
#include "various/utf8.hpp"
#include "kit/utf8.hpp"

namespace qel::qel_functions::nuv {

using namespace layout_types;
namespace mem = various::memory;

namespace {

bool has_line_end(std::string_view s) noexcept {
    return std::memchr(s.data(), '\n', s.size()) != nullptr || std::memchr(s.data(), '\r', s.size()) != nullptr;
}

bool all_ascii(std::string_view s) noexcept {
    // Eight bytes at a time; the high bit of any byte marks a non-ASCII byte.
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        if (w & 0x8080808080808080ull) return false;
    }
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

using qel::kit::append_utf8;

// The length of the character starting at `i` (one byte for anything that is not a UTF-8 lead).
std::size_t char_length(std::string_view s, std::size_t i) noexcept {
    const std::size_t n = various::utf8_sequence_length(s.substr(i, 4));
    return n == 0 ? 1 : n;
}

// `hex_value`: exactly `count` hexadecimal digits at `at`.
std::expected<std::uint32_t, std::string> hex_value(std::string_view s, std::size_t at, std::size_t count) {
    if (at > s.size() || s.size() - at < count) return std::unexpected(std::string("incomplete Nuv hexadecimal escape"));
    std::uint32_t v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::unexpected(std::string("invalid Nuv hexadecimal escape"));
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}

// The one-letter escapes shared by strings and byte strings; 0 when the letter is none of them.
char simple_escape(char c) noexcept {
    switch (c) {
    case '"': return '"';
    case '\'': return '\'';
    case '\\': return '\\';
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    default: return 0;
    }
}

// One to three octal digits at `at`: the value and the offset after them.
std::pair<std::uint32_t, std::size_t> octal_run(std::string_view s, std::size_t at) noexcept {
    std::uint32_t v = 0;
    std::size_t i = at;
    while (i < s.size() && i < at + 3 && s[i] >= '0' && s[i] <= '7') v = v * 8 + static_cast<std::uint32_t>(s[i++] - '0');
    return {v, i};
}

// A line continuation at `at` (a line feed, or a carriage return with an optional line feed):
// the offset after it; none when the byte there is no line end.
std::optional<std::size_t> line_continuation(std::string_view s, std::size_t at) noexcept {
    if (s[at] == '\n') return at + 1;
    if (s[at] == '\r') return at + 1 < s.size() && s[at + 1] == '\n' ? at + 2 : at + 1;
    return std::nullopt;
}

// The escape of a string after the backslash at `at - 1`: appends to `out`, returns the offset after it.
std::expected<std::size_t, std::string> string_escape(std::string_view s, std::size_t at, std::string& out) {
    if (auto after = line_continuation(s, at)) return *after;
    const char c = s[at];
    if (char e = simple_escape(c)) {
        out.push_back(e);
        return at + 1;
    }
    if (c == 'x' || c == 'u' || c == 'U') {
        const std::size_t digits = c == 'x' ? 2 : c == 'u' ? 4 : 8;
        auto v = hex_value(s, at + 1, digits);
        if (!v) return std::unexpected(std::move(v.error()));
        if ((*v >= 0xD800 && *v <= 0xDFFF) || *v > 0x10FFFF) return std::unexpected(std::string("invalid Nuv Unicode escape"));
        append_utf8(out, *v);
        return at + 1 + digits;
    }
    if (c == 'N')
        return std::unexpected(
            std::string("named Unicode escapes are unsupported; use literal UTF-8, \\uXXXX, or \\UXXXXXXXX"));
    if (c >= '0' && c <= '7') {
        auto [v, after] = octal_run(s, at);
        append_utf8(out, v);
        return after;
    }
    const std::size_t len = char_length(s, at);
    out.push_back('\\');
    out.append(s.substr(at, len));
    return at + len;
}

// The escape of a byte string after the backslash at `at - 1`.
std::expected<std::size_t, std::string> bytes_escape(std::string_view s, std::size_t at, std::string& out) {
    if (auto after = line_continuation(s, at)) return *after;
    const char c = s[at];
    if (static_cast<unsigned char>(c) >= 0x80)
        return std::unexpected(std::string("Nuv bytes escape contains a non-ASCII character"));
    if (char e = simple_escape(c)) {
        out.push_back(e);
        return at + 1;
    }
    if (c == 'x') {
        auto v = hex_value(s, at + 1, 2);
        if (!v) return std::unexpected(std::move(v.error()));
        out.push_back(static_cast<char>(*v));
        return at + 3;
    }
    if (c >= '0' && c <= '7') {
        auto [v, after] = octal_run(s, at);
        out.push_back(static_cast<char>(v & 0xFF));
        return after;
    }
    out.push_back('\\');
    out.push_back(c);
    return at + 1;
}

}  // namespace

std::size_t Parser::first_hazard_at_or_after(std::uint64_t offset) const noexcept {
    // Literals are mostly read in order: the cursor left by the last one is usually the answer.
    const std::size_t c = hazard_cursor;
    const std::size_t n = string_hazards.size();
    if (c <= n && (c == n || string_hazards[c] >= offset) && (c == 0 || string_hazards[c - 1] < offset)) return c;
    return static_cast<std::size_t>(std::lower_bound(string_hazards.begin(), string_hazards.end(), offset) -
                                    string_hazards.begin());
}

namespace {

// What differs between the escaping readers of strings and of byte strings.
struct EscapingKind {
    const char* unterminated;
    const char* unterminated_escape;
    bool bytes;
};

}  // namespace

// The shared walk of `string` and of plain byte strings, from the opening quote at `pos`.
static ParsedText escaping_literal(Parser& p, const EscapingKind& kind) {
    const std::string_view s = p.source;
    const std::size_t n = s.size();
    const char q = s[p.pos];
    const bool triple = p.pos + 2 < n && s[p.pos + 1] == q && s[p.pos + 2] == q;
    const std::size_t content_start = p.pos + (triple ? 3 : 1);
    std::size_t segment = content_start;
    std::optional<std::string> out;

    auto check_segment = [&](std::size_t end) -> std::optional<std::string> {
        const std::string_view seg = s.substr(segment, end - segment);
        if (!triple && has_line_end(seg)) return std::string("short Nuv literal cannot contain a physical newline");
        if (kind.bytes && !all_ascii(seg)) return std::string("Nuv bytes literal contains a non-ASCII character");
        return std::nullopt;
    };

    std::size_t i = p.first_hazard_at_or_after(content_start);
    for (;;) {
        if (i >= p.string_hazards.size()) return std::unexpected(std::string(kind.unterminated));
        const std::size_t h = p.string_hazards[i];
        const char c = s[h];
        if (c == q) {
            if (triple && !(h + 2 < n && s[h + 1] == q && s[h + 2] == q)) {
                ++i;
                continue;
            }
            if (auto bad = check_segment(h)) return std::unexpected(std::move(*bad));
            p.pos = h + (triple ? 3 : 1);
            p.hazard_cursor = i + (triple ? 3 : 1);
            if (!out) return Text{s.substr(content_start, h - content_start), std::nullopt};
            out->append(s.substr(segment, h - segment));
            return Text{{}, std::move(out)};
        }
        if (c != '\\') {
            ++i;
            continue;
        }
        if (auto bad = check_segment(h)) return std::unexpected(std::move(*bad));
        if (!out) {
            out.emplace();
            out->reserve(h - content_start + 16);
        }
        out->append(s.substr(segment, h - segment));
        if (h + 1 >= n) return std::unexpected(std::string(kind.unterminated_escape));
        auto after = kind.bytes ? bytes_escape(s, h + 1, *out) : string_escape(s, h + 1, *out);
        if (!after) return std::unexpected(std::move(after.error()));
        segment = *after;
        i = std::lower_bound(p.string_hazards.begin() + i, p.string_hazards.end(), segment) - p.string_hazards.begin();
    }
}

ParsedText Parser::string(char) {
    static constexpr EscapingKind kString{"unterminated Nuv string", "unterminated Nuv escape", false};
    return escaping_literal(*this, kString);
}

ParsedText Parser::raw_string(std::size_t prefix_length) {
    pos += prefix_length;
    if (at_end()) return std::unexpected(std::string("raw Nuv string requires a quote"));
    const std::string_view s = source;
    const std::size_t n = s.size();
    const char q = s[pos];
    const bool triple = pos + 2 < n && s[pos + 1] == q && s[pos + 2] == q;
    const std::size_t content_start = pos + (triple ? 3 : 1);
    std::size_t i = first_hazard_at_or_after(content_start);
    for (;;) {
        if (i >= string_hazards.size()) return std::unexpected(std::string("unterminated raw Nuv string"));
        const std::size_t h = string_hazards[i];
        const char c = s[h];
        if (c == '\\') {
            if (h + 1 >= n) return std::unexpected(std::string("unterminated raw Nuv escape"));
            // The character after a backslash is content, so it can never close the literal.
            i = first_hazard_at_or_after(h + 1 + char_length(s, h + 1));
            continue;
        }
        if (c != q || (triple && !(h + 2 < n && s[h + 1] == q && s[h + 2] == q))) {
            ++i;
            continue;
        }
        const std::string_view content = s.substr(content_start, h - content_start);
        if (!triple) {
            // Each line-end byte must follow an odd run of backslashes.
            for (std::size_t j = 0; j < content.size(); ++j) {
                if (content[j] != '\n' && content[j] != '\r') continue;
                std::size_t run = 0;
                while (run < j && content[j - 1 - run] == '\\') ++run;
                if (run % 2 == 0)
                    return std::unexpected(std::string("short raw Nuv literal cannot contain an unescaped physical newline"));
            }
        }
        pos = h + (triple ? 3 : 1);
        hazard_cursor = i + (triple ? 3 : 1);
        return Text{content, std::nullopt};
    }
}

ParsedText Parser::hash_raw_string() {
    const std::uint64_t start = pos;
    const std::string_view s = source;
    const std::size_t n = s.size();
    std::size_t k = pos + 1;
    while (k < n && s[k] == '#') ++k;
    const std::size_t hashes = k - (pos + 1);
    if (hashes == 0 || k >= n || s[k] != '"')
        return std::unexpected("invalid Nuv hash raw string at byte " + std::to_string(start));
    const std::size_t content_start = k + 1;
    for (std::size_t i = first_hazard_at_or_after(content_start); i < string_hazards.size(); ++i) {
        const std::size_t h = string_hazards[i];
        if (s[h] != '"') continue;
        std::size_t run = 0;
        while (run <= hashes && h + 1 + run < n && s[h + 1 + run] == '#') ++run;
        if (run != hashes) continue;
        pos = h + 1 + hashes;
        hazard_cursor = first_hazard_at_or_after(pos);
        return Text{s.substr(content_start, h - content_start), std::nullopt};
    }
    return std::unexpected(std::string("unterminated Nuv hash raw string"));
}

Parsed Parser::bytes_literal(std::size_t prefix_length, bool raw, std::string& out) {
    if (raw) {
        auto text = raw_string(prefix_length);
        if (!text) return std::unexpected(std::move(text.error()));
        if (!all_ascii(text->view())) return std::unexpected(std::string("raw Nuv bytes must contain only ASCII"));
        out.append(text->view());
        return Any0_{};
    }
    pos += prefix_length;
    if (at_end()) return std::unexpected(std::string("Nuv bytes require a quote"));
    static constexpr EscapingKind kBytes{"unterminated Nuv bytes literal", "unterminated Nuv bytes escape", true};
    auto text = escaping_literal(*this, kBytes);
    if (!text) return std::unexpected(std::move(text.error()));
    out.append(text->view());
    return Any0_{};
}

Parsed Parser::concatenated_bytes(std::size_t prefix_length, bool raw) {
    std::string out;
    if (auto first = bytes_literal(prefix_length, raw, out); !first) return first;
    auto is_quote = [&](std::size_t i) { return i < source.size() && (source[i] == '"' || source[i] == '\''); };
    for (;;) {
        const std::uint64_t before = pos;
        whitespace();
        const char a = at_end() ? 0 : static_cast<char>(source[pos] | 0x20);
        const char b = pos + 1 < source.size() ? static_cast<char>(source[pos + 1] | 0x20) : 0;
        Parsed next;
        if (((a == 'b' && b == 'r') || (a == 'r' && b == 'b')) && is_quote(pos + 2)) {
            next = bytes_literal(2, true, out);
        } else if (a == 'b' && is_quote(pos + 1)) {
            next = bytes_literal(1, false, out);
        } else {
            pos = before;
            break;
        }
        if (!next) return next;
    }
    auto bytes = mem::BytesMut(mem::Shelf::Default)
                     .push(std::span(reinterpret_cast<const std::uint8_t*>(out.data()), out.size()))
                     .freeze();
    return to_any0(bytes);
}

Any0_ Parser::materialize_string(std::string_view text) {
    if (text.size() <= 255) {
        // The short form written whole in one reservation, as the builder would leave it.
        std::array<std::uint8_t, 257> encoded;
        encoded[0] = 17;
        encoded[1] = static_cast<std::uint8_t>(text.size());
        std::memcpy(encoded.data() + 2, text.data(), text.size());
        return qel_value_from_pointer_no_copy(copy_to_shelf({encoded.data(), text.size() + 2}));
    }
    return to_any0(mem::StringMut(mem::Shelf::Default).push(text).freeze());
}

}  // namespace qel::qel_functions::nuv
