#include "layout_types/errors.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstring>
#include <vector>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/error_text_forms.hpp"
#include "layout_types/hashed_kind.hpp"
#include "layout_types/uids.hpp"
#include "various/constructor_fields.hpp"
#include "various/equality.hpp"
#include "various/memory/write.hpp"

namespace qel::layout_types {

namespace mem = various::memory;

namespace {

constexpr std::string_view kLeaf = "🍃-";

int hex_digit(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::expected<void, std::string> check_length_and_prefix(std::string_view text) {
    if (text.size() != 25)
        return std::unexpected("The input string must have exactly 22 characters. Input was: " + std::string(text));
    if (!text.starts_with(kLeaf))
        return std::unexpected("The input string must start with '🍃-'. Input was: " + std::string(text));
    return {};
}

// The fields dict that starts at `p`; anything else there is a broken invariant.
Dict_ dict_at(const std::uint8_t* p) {
    auto d = qel_value_from_pointer_no_copy(p).narrow<Dict_>();
    if (!d) panic("💥 the fields of an error value are not a dict 💥");
    return *d;
}

std::optional<Any0_> dict_get(const Dict_& d, const String_& key) {
    switch (d.layout()) {
    case Any0Variant::Dict1: return to_any0(d).as<Dict1_>()->get(key);
    case Any0Variant::Dict2: return to_any0(d).as<Dict2_>()->get(key);
    default: {
        const Any0_ k = to_any0(key);
        auto it = dict_items(d);
        while (auto pair = it.next())
            if (various::semantic_equal(pair->first, k)) return pair->second;
        return std::nullopt;
    }
    }
}

// Writes header, token, the UID bytes (when given) and the whole fields dict as one allocation.
const std::uint8_t* write_error(HeaderCode2 header, const ErrorType_& type, const std::uint8_t* uid,
                                const Dict_& fields) {
    const ValueBytes dict = fields.to_bytes();
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(type.token(), 5));
    if (uid) bc = mem::write_raw(bc, std::span<const std::uint8_t>(uid, 10));
    bc = mem::write_raw(bc, dict);
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

ErrorType_ type_at(const std::uint8_t* p) noexcept { return ErrorType_::from_token(p + 2); }

}  // namespace

std::expected<void, std::string> is_platonic_uid(std::string_view text) {
    if (auto ok = check_length_and_prefix(text); !ok) return ok;
    for (std::size_t i = kLeaf.size(); i < text.size(); ++i)
        if (hex_digit(text[i]) < 0)
            return std::unexpected("The input string must be a valid hex string. Input was: " + std::string(text));
    return {};
}

// ---- ErrorType_ ------------------------------------------------------------------------------

std::expected<ErrorType_, std::string> ErrorType_::new_(std::string_view name) {
    auto token = fx::type_store_manager::get_or_generate_encoding(name);
    if (!token) return std::unexpected("ErrorType: Could not get or generate encoding in constructor: " + token.error());
    return from_token(token->data());
}

ErrorType_ ErrorType_::from_token(const std::uint8_t* token) noexcept {
    ErrorType_ t;
    t.bytes[0] = static_cast<std::uint8_t>(HeaderCode::ErrorType);
    std::memcpy(t.bytes.data() + 1, token, 5);
    return t;
}

std::string ErrorType_::pretty_print() const { return error_type_text(token()); }

std::expected<Any0_, std::string> ErrorType_::construct(const Array_& positional, const Dict_& keywords) const {
    const std::uint64_t n = positional.length();
    if (n > 1)
        return std::unexpected(std::string("ErrorType can only be called with a UID as a single positional argument. "
                                           "It was called with multiple positional arguments."));
    auto fields = various::normalize_constructor_fields(keywords, false);
    if (!fields) return std::unexpected(std::move(fields.error()));
    if (n == 0) return Any0_::from(ErrorWithoutUID_::new_(*this, *fields));
    auto first = positional.into_iter().next();
    auto text = first ? first->narrow<String_>() : std::nullopt;
    if (!text) return std::unexpected(std::string("ErrorType UID must be a String"));
    const std::string_view uid = text->as_str();
    if (auto hash = parse_value_hash_string(uid)) {
        std::array<std::uint8_t, 5> token;
        std::memcpy(token.data(), this->token(), 5);
        return Any0_::from(QelValueHash_::new_(HashedKind::typed(3, token), *hash));
    }
    if (auto ok = is_platonic_uid(uid); !ok) return std::unexpected(std::move(ok.error()));
    auto error = ErrorWithUID_::new_(*this, uid, *fields);
    if (!error) return std::unexpected(std::move(error.error()));
    return Any0_::from(*error);
}

// ---- the two layouts -------------------------------------------------------------------------

ErrorWithoutUID_ ErrorWithoutUID_::new_(const ErrorType_& type, const Dict_& fields) {
    return at(write_error(HeaderCode2::ErrorWithoutUID, type, nullptr, fields));
}
ErrorType_ ErrorWithoutUID_::error_type() const noexcept { return type_at(ptr()); }
Dict_ ErrorWithoutUID_::fields() const { return dict_at(ptr() + 7); }
std::optional<Any0_> ErrorWithoutUID_::get(const String_& key) const { return dict_get(fields(), key); }
std::optional<Any0_> ErrorWithoutUID_::get(std::string_view key) const { return get(String_::new_(key)); }
std::pair<std::string, bool> ErrorWithoutUID_::pretty_print(std::size_t depth, bool force_multiline) const {
    return error_pretty_print(*Any0_::from(*this).narrow<Error_>(), depth, force_multiline);
}
std::string ErrorWithoutUID_::fancy_format() const { return layout_types::fancy_format(error_type(), fields()); }

std::expected<ErrorWithUID_, std::string> ErrorWithUID_::new_(const ErrorType_& type, std::string_view uid_text,
                                                              const Dict_& fields) {
    if (auto ok = check_length_and_prefix(uid_text); !ok) return std::unexpected(std::move(ok.error()));
    std::array<std::uint8_t, 10> uid;
    for (std::size_t i = 0; i < 10; ++i) {
        const int hi = hex_digit(uid_text[kLeaf.size() + 2 * i]), lo = hex_digit(uid_text[kLeaf.size() + 2 * i + 1]);
        if (hi < 0 || lo < 0) return std::unexpected(std::string("ErrorType: Could not convert hex characters to byte"));
        uid[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return at(write_error(HeaderCode2::ErrorWithUID, type, uid.data(), fields));
}
ErrorType_ ErrorWithUID_::error_type() const noexcept { return type_at(ptr()); }
std::string ErrorWithUID_::uid() const {
    PlatonicUID_ u;
    std::memcpy(u.bytes.data(), ptr() + 7, 10);
    return u.to_string();
}
Dict_ ErrorWithUID_::fields() const { return dict_at(ptr() + 17); }
std::optional<Any0_> ErrorWithUID_::get(const String_& key) const { return dict_get(fields(), key); }
std::optional<Any0_> ErrorWithUID_::get(std::string_view key) const { return get(String_::new_(key)); }
std::pair<std::string, bool> ErrorWithUID_::pretty_print(std::size_t depth, bool force_multiline) const {
    return error_pretty_print(*Any0_::from(*this).narrow<Error_>(), depth, force_multiline);
}
std::string ErrorWithUID_::fancy_format() const { return layout_types::fancy_format(error_type(), fields()); }

// ---- the union -------------------------------------------------------------------------------

ErrorType_ Error_::error_type() const { return type_at(to_bytes().data()); }
Dict_ Error_::fields() const {
    return dict_at(to_bytes().data() + (which() == ErrorMember::ErrorWithUID ? 17 : 7));
}
std::optional<Any0_> Error_::get(const String_& key) const { return dict_get(fields(), key); }
std::optional<Any0_> Error_::get(std::string_view key) const { return get(String_::new_(key)); }
IteratorKeysDict1 Error_::keys() const { return IteratorKeysDict1(dict_item_region(fields())); }
std::string Error_::fancy_format() const { return layout_types::fancy_format(error_type(), fields()); }

// ---- the boxed display -----------------------------------------------------------------------

namespace {

constexpr std::size_t kInner = 140;
constexpr std::size_t kMaxBlockLines = 200;
constexpr std::string_view kBold = "\x1b[1m", kWhite = "\x1b[37m", kCyan = "\x1b[36m", kGrey = "\x1b[90m",
                           kReset = "\x1b[0m";

std::size_t code_point_width(UChar32 c) noexcept {
    return (c >= 0x2600 && c <= 0x27BF) || (c >= 0x1F300 && c <= 0x1FAFF) ? 2 : 1;
}

std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::string_view icon_of(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> kIcons[] = {
        {"what", "📍"}, {"message", "💬"}, {"source", "📄"}, {"path", "📂"}, {"line", "📏"},
        {"hint", "💡"}, {"context", "📎"}, {"input_value", "📥"}, {"called_with", "📞"},
        {"qelop", "🔗"}, {"method_uid", "🔧"}, {"arg_types", "📋"}, {"args", "📦"}, {"kwargs", "📦"},
        {"curried_args", "📦"}, {"expected", "✅"}, {"accepted_types", "✅"}, {"accepted_first_arg", "✅"},
        {"got", "❌"}, {"got_type", "❌"}, {"first_arg_type", "❌"},
    };
    for (const auto& [k, icon] : kIcons)
        if (k == key) return icon;
    return "•";
}

struct Word {
    std::string_view text;
    std::size_t width;
};

// The words of one segment, split at runs of Unicode white space.
std::vector<Word> words_of(std::string_view segment) {
    std::vector<Word> words;
    const auto* s = reinterpret_cast<const std::uint8_t*>(segment.data());
    const auto n = static_cast<std::int32_t>(segment.size());
    std::int32_t i = 0, start = -1;
    std::size_t width = 0;
    while (i < n) {
        const std::int32_t at = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        const bool space = c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
        if (space) {
            if (start >= 0) words.push_back({segment.substr(start, at - start), width});
            start = -1;
        } else {
            if (start < 0) start = at, width = 0;
            width += code_point_width(c);
        }
    }
    if (start >= 0) words.push_back({segment.substr(start), width});
    return words;
}

// The longest beginning of `word` whose width plus 3 fits `limit`, followed by "...".
Word cut_word(std::string_view word, std::size_t limit) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(word.data());
    const auto n = static_cast<std::int32_t>(word.size());
    std::int32_t i = 0, kept = 0;
    std::size_t width = 0;
    while (i < n) {
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (width + code_point_width(c) + 3 > limit) break;
        width += code_point_width(c);
        kept = i;
    }
    return {word.substr(0, kept), width};
}

struct Line {
    std::string text;
    std::size_t width = 0;
};

std::vector<Line> wrap(std::string_view value, std::size_t limit) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos <= value.size()) {
        std::size_t nl = value.find('\n', pos);
        if (nl == std::string_view::npos) nl = value.size();
        Line current;
        bool open = false;
        for (const Word& w : words_of(value.substr(pos, nl - pos))) {
            if (w.width > limit) {
                if (open) lines.push_back(std::move(current));
                Word cut = cut_word(w.text, limit);
                lines.push_back({std::string(cut.text) + "...", cut.width + 3});
                current = {};
                open = false;
            } else if (!open) {
                current = {std::string(w.text), w.width};
                open = true;
            } else if (current.width + 1 + w.width <= limit) {
                current.text += ' ';
                current.text += w.text;
                current.width += 1 + w.width;
            } else {
                lines.push_back(std::move(current));
                current = {std::string(w.text), w.width};
            }
        }
        if (open) lines.push_back(std::move(current));
        pos = nl + 1;
    }
    if (lines.empty()) lines.push_back({});
    return lines;
}

std::string strip_quotes(std::string text) {
    auto strip = [&](char q) {
        std::size_t b = 0, e = text.size();
        while (b < e && text[b] == q) ++b;
        while (e > b && text[e - 1] == q) --e;
        text = text.substr(b, e - b);
    };
    strip('"');
    strip('\'');
    return text;
}

void field_block(const Any0_& key, const Any0_& value, std::vector<std::string>& out) {
    const std::string key_text = strip_quotes(key.pretty_print(0, false).first);
    const std::string_view icon = icon_of(key_text);
    std::string value_text;
    if (auto s = value.narrow<String_>()) value_text = std::string(s->as_str());
    else value_text = value.pretty_print(0, false).first;
    const std::size_t prefix = visible_width(icon) + visible_width(key_text) + 5;
    const std::string head = "  " + std::string(icon) + " " + std::string(kWhite) + key_text + std::string(kReset) +
                             ": " + std::string(kCyan);
    std::vector<Line> lines;
    if (value_text.empty() || prefix + 2 >= kInner) lines.push_back({});
    else lines = wrap(value_text, kInner - (prefix + 2));
    const std::size_t shown = lines.size() > kMaxBlockLines ? kMaxBlockLines - 1 : lines.size();
    const std::string indent(prefix, ' ');
    for (std::size_t i = 0; i < shown; ++i) {
        const std::string content = (i == 0 ? head : indent + std::string(kCyan)) + lines[i].text + std::string(kReset);
        out.push_back(make_box_line(content, prefix + lines[i].width));
    }
    if (shown < lines.size()) {
        const std::string note = "... (" + std::to_string(lines.size() - shown) + " more lines)";
        out.push_back(make_box_line(indent + std::string(kGrey) + note + std::string(kReset), prefix + visible_width(note)));
    }
}

}  // namespace

std::size_t visible_width(std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto n = static_cast<std::int32_t>(text.size());
    std::size_t width = 0;
    for (std::int32_t i = 0; i < n;) {
        UChar32 c;
        U8_NEXT(s, i, n, c);
        width += code_point_width(c);
    }
    return width;
}

std::string make_box_line(std::string_view content, std::size_t width) {
    return "│" + std::string(content) + std::string(width < kInner ? kInner - width : 0, ' ') + "│";
}

std::string fancy_format(const ErrorType_& type, const Dict_& fields) {
    const std::string title = " " + type.pretty_print() + " ";
    const std::size_t t = visible_width(title);
    std::vector<std::string> lines;
    lines.push_back("╭───" + std::string(kBold) + std::string(kWhite) + title + std::string(kReset) +
                    repeat("─", t + 3 > kInner ? 0 : kInner - (t + 3)) + "╮");
    const std::string empty = make_box_line("", 0);
    lines.push_back(empty);
    auto it = dict_items(fields);
    bool first = true;
    while (auto pair = it.next()) {
        if (!first) lines.push_back(empty);
        first = false;
        field_block(pair->first, pair->second, lines);
    }
    lines.push_back(empty);
    lines.push_back("╰" + repeat("─", kInner) + "╯");
    std::string out;
    for (const auto& line : lines) out += "\n" + line;
    return out;
}

}  // namespace qel::layout_types
