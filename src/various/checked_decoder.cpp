// The checked decoder for bytes from a peer: one forward pass that never reads outside the input,
// bounded by the caller's limits, then a decode that must re-encode to exactly the input.
#include <fmt/format.h>

#include <array>
#include <cstring>

#include "kit/debug_text.hpp"
#include "layout_types/layout_handle.hpp"
#include "various/bytes_to_qel_value.hpp"
#include "various/utf8.hpp"

namespace qel::various {

using namespace layout_types;
using Kind = QelBinaryDecodeError::Kind;

namespace {

QelBinaryDecodeError err(Kind k) { return QelBinaryDecodeError{k, {}, 0, 0, std::nullopt, {}}; }
QelBinaryDecodeError err(Kind k, std::uint64_t a, std::uint64_t b = 0) { return QelBinaryDecodeError{k, {}, a, b, std::nullopt, {}}; }
QelBinaryDecodeError ctx_err(Kind k, std::string_view c, std::uint64_t a, std::uint64_t b) {
    return QelBinaryDecodeError{k, c, a, b, std::nullopt, {}};
}
QelBinaryDecodeError header_err(Kind k, std::uint8_t first, std::optional<std::uint8_t> second) {
    return QelBinaryDecodeError{k, {}, first, 0, second, {}};
}

enum class Rule : std::uint8_t { Unsupported, Fixed, Text, Raw, Values, Pairs, EntityFields, FxInstance, StringWrapper };
struct Accepted {
    Rule rule;
    std::uint8_t a;  // fixed size, length-field offset or fields offset
    std::uint8_t w;  // length-field width
    std::string_view context;
};

Accepted accepted(std::uint8_t first, std::uint8_t second) {
    switch (first) {
    case 7: case 8: case 9: case 79: return {Rule::Fixed, 2, 0, {}};
    case 10: case 13: case 15: case 68: return {Rule::Fixed, 5, 0, {}};
    case 11: case 14: case 16: case 67: return {Rule::Fixed, 9, 0, {}};
    case 12: case 99: return {Rule::Fixed, 17, 0, {}};
    case 17: return {Rule::Text, 1, 1, "StringShort"};
    case 18: return {Rule::Text, 1, 2, "StringMedium"};
    case 19: return {Rule::Text, 1, 8, "StringLong"};
    case 20: return {Rule::Raw, 1, 1, "BytesShort"};
    case 21: return {Rule::Raw, 1, 2, "BytesMedium"};
    case 22: return {Rule::Raw, 1, 8, "BytesLong"};
    case 24: return {Rule::Fixed, 23, 0, {}};
    case 29: return {Rule::Fixed, 13, 0, {}};
    case 30: case 31: case 35: case 60: case 63: case 91: return {Rule::Fixed, 6, 0, {}};
    case 33: return {Rule::Fixed, 16, 0, {}};
    case 34: return {Rule::Fixed, 28, 0, {}};
    case 36: return {Rule::Pairs, 1, 1, "Dict1"};
    case 37: return {Rule::Pairs, 1, 8, "Dict2"};
    case 40: return {Rule::Values, 1, 1, "Array1"};
    case 41: return {Rule::Values, 1, 8, "Array2"};
    case 44: return {Rule::EntityFields, 6, 0, {}};
    case 45: return {Rule::EntityFields, 16, 0, {}};
    case 69: return {Rule::FxInstance, 0, 0, {}};
    case 80: return {Rule::Fixed, 4, 0, {}};
    case 6:
        if (second >= 10 && second <= 12) return {Rule::Fixed, 2, 0, {}};
        break;
    case 47:
        if (second == 0) return {Rule::Fixed, 3, 0, {}};
        if (second == 1) return {Rule::Fixed, 4, 0, {}};
        if (second == 2) return {Rule::Fixed, 2, 0, {}};
        break;
    case 64: case 65:
        if (second == 1) return {Rule::Fixed, 12, 0, {}};
        break;
    case 70:
        if (second >= 1 && second <= 3) return {Rule::Fixed, 2, 0, {}};
        break;
    case 74:
        if (second == 1) return {Rule::EntityFields, 7, 0, {}};
        if (second == 2) return {Rule::EntityFields, 17, 0, {}};
        break;
    case 75:
        switch (second) {
        case 2: return {Rule::Raw, 2, 4, "JpgImage"};
        case 3: return {Rule::Raw, 2, 4, "PngImage"};
        case 4: return {Rule::Raw, 2, 4, "WebpImage"};
        case 5: return {Rule::Raw, 2, 4, "GifImage"};
        case 6: return {Rule::StringWrapper, 0, 0, "SvgImage"};
        case 7: return {Rule::StringWrapper, 0, 0, "ExcalidrawImage"};
        case 8: return {Rule::StringWrapper, 0, 0, "MermaidDiagram"};
        default: break;
        }
        break;
    case 76:
        switch (second) {
        case 1: return {Rule::Raw, 2, 4, "WavSound"};
        case 2: return {Rule::Raw, 2, 4, "Mp3Sound"};
        case 3: return {Rule::Raw, 2, 4, "FlacSound"};
        case 4: return {Rule::Raw, 2, 4, "M4aSound"};
        default: break;
        }
        break;
    case 77:
        if (second == 1) return {Rule::Raw, 2, 4, "MpegVideo"};
        if (second == 2) return {Rule::Raw, 2, 4, "AviVideo"};
        break;
    case 81:
        if (second == 4 || second == 10 || second == 32 || second == 48 || second == 64) return {Rule::Fixed, 12, 0, {}};
        if (second == 20) return {Rule::Fixed, 24, 0, {}};
        break;
    case 84:
        if (second == 2 || second == 16) return {Rule::Fixed, 18, 0, {}};
        if (second == 4) return {Rule::Fixed, 8, 0, {}};
        break;
    case 88:
        if (second == 1) return {Rule::Raw, 2, 6, "PDF"};
        break;
    default: break;
    }
    return {Rule::Unsupported, 0, 0, {}};
}

// A length field of `w` bytes. The common widths are read whole: copying a few bytes into a wider
// variable and reading it back stalls the load on the narrower stores, once per value.
std::uint64_t read_length_field(const std::uint8_t* p, std::size_t w) noexcept {
    switch (w) {
    case 1: return p[0];
    case 2: { std::uint16_t v; std::memcpy(&v, p, 2); return v; }
    case 4: { std::uint32_t v; std::memcpy(&v, p, 4); return v; }
    case 8: { std::uint64_t v; std::memcpy(&v, p, 8); return v; }
    default: { std::uint64_t v = 0; std::memcpy(&v, p, w); return v; }
    }
}

// Headers that some layout has: every one-byte value code but 57 and 58, and the 92 pairs.
bool known_header(std::uint8_t first, bool has_second, std::uint8_t second) noexcept {
    if (kVariantOfHeader1[first] != 255) return true;
    return has_second && is_family_byte(first) && variant_of_header2(first, second) != 255;
}

// Per one-byte header code: whether the walk below checks a value of that code just as the shared
// nested size check does (the same size rule, the same content rule or none). An input made only of
// such values passes the shared check once it has passed the walk, so the shared check need not
// look at it again. Derived from the layout table: a layout whose rules differ from the walk's is
// never taken on trust.
const std::array<bool, 256>& checked_alike() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (std::size_t code = 0; code < 256; ++code) {
            const std::uint8_t v = kVariantOfHeader1[code];
            if (v == 255 || is_family_byte(static_cast<std::uint8_t>(code))) continue;
            const auto variant = static_cast<Any0Variant>(v);
            const LayoutInfo& l = kLayouts[v];
            const SizeRule& r = l.size;
            const Accepted acc = accepted(static_cast<std::uint8_t>(code), 0);
            const bool length_field = r.kind == SizeKind::LengthField && r.offset == acc.a && r.width == acc.w &&
                                      r.base == acc.a + acc.w && l.inline_size == 0;
            switch (acc.rule) {
            case Rule::Fixed:
                // The Bool's one rule, its byte being 0 or 1, is checked here as there.
                t[code] = r.kind == SizeKind::Fixed && r.base == acc.a && (l.inline_size == 0 || l.inline_size == acc.a) &&
                          (checked_by_size_alone(variant) || variant == Any0Variant::Bool);
                break;
            case Rule::Text:  // valid UTF-8, checked by the same function
                t[code] = length_field && (variant == Any0Variant::StringShort || variant == Any0Variant::StringMedium ||
                                           variant == Any0Variant::StringLong);
                break;
            case Rule::Raw:
                t[code] = length_field && checked_by_size_alone(variant);
                break;
            case Rule::Values:  // members one after another, each checked on its own
                t[code] = length_field && (variant == Any0Variant::Array1 || variant == Any0Variant::Array2);
                break;
            case Rule::Pairs:  // the same, in pairs
                t[code] = length_field && (variant == Any0Variant::Dict1 || variant == Any0Variant::Dict2);
                break;
            default:
                break;
            }
        }
        return t;
    }();
    return table;
}

// Per first byte: whether a second header byte follows, and for the others what `accepted` says,
// looked up once instead of per value.
struct FirstByteTable {
    std::array<bool, 256> family{};
    std::array<Accepted, 256> one_byte{};
    // The size of a value of a one-byte code of fixed size that the member loop below may pass over
    // in place (all but the Bool, whose byte is looked at), else 0.
    std::array<std::uint8_t, 256> plain_fixed{};
};

const FirstByteTable& first_byte_table() {
    static const FirstByteTable table = [] {
        FirstByteTable t;
        for (std::size_t code = 0; code < 256; ++code) {
            const auto first = static_cast<std::uint8_t>(code);
            t.family[code] = is_family_byte(first);
            if (t.family[code]) continue;
            t.one_byte[code] = accepted(first, 0);
            if (t.one_byte[code].rule == Rule::Fixed && kVariantOfHeader1[code] != 255 && code != 8 && code != 255)
                t.plain_fixed[code] = t.one_byte[code].a;
        }
        return t;
    }();
    return table;
}

class Validator {
public:
    explicit Validator(const BinaryDecodeLimits& limits) : limits_(limits) {}

    // Whether every value accepted so far is one that the shared nested size check treats alike.
    bool all_checked_alike() const noexcept { return all_checked_alike_; }

    std::expected<std::size_t, QelBinaryDecodeError> one(const std::uint8_t* b, std::size_t n, std::size_t d) {
        if (d > limits_.max_depth) return std::unexpected(err(Kind::NestingLimitExceeded, limits_.max_depth));
        if (++seen_ > limits_.max_values) return std::unexpected(err(Kind::ValueLimitExceeded, limits_.max_values));
        if (n == 0) return std::unexpected(err(Kind::EmptyInput));
        std::uint8_t first = b[0];
        if (!alike_[first]) all_checked_alike_ = false;
        if (first == 255) return std::unexpected(err(Kind::StoredElsewhere));
        std::optional<std::uint8_t> second;
        if (n >= 2) second = b[1];
        const bool family = table_.family[first];
        if (family && !second)
            return std::unexpected(ctx_err(Kind::Truncated, "two-byte header", 2, 1));
        const Accepted acc = family ? accepted(first, second.value_or(0)) : table_.one_byte[first];
        if (acc.rule == Rule::Unsupported || (!family && kVariantOfHeader1[first] == 255)) {
            Kind k = known_header(first, second.has_value(), second.value_or(0)) ? Kind::UnsupportedLayout : Kind::UnknownHeader;
            return std::unexpected(header_err(k, first, second));
        }
        switch (acc.rule) {
        case Rule::Fixed:
            if (n < acc.a) return std::unexpected(ctx_err(Kind::Truncated, "fixed-size value", acc.a, n));
            if (first == 8 && b[1] > 1) return std::unexpected(err(Kind::InvalidBoolean, b[1]));
            return acc.a;
        case Rule::Text:
        case Rule::Raw:
        case Rule::Values:
        case Rule::Pairs:
            return length_prefixed(b, n, d, acc);
        case Rule::EntityFields:
            return entity_fields(b, n, d, acc.a);
        case Rule::FxInstance:
            return fx_instance(b, n, d);
        case Rule::StringWrapper:
            return string_wrapper(b, n, d, acc.context);
        case Rule::Unsupported:
            break;
        }
        return std::unexpected(header_err(Kind::UnsupportedLayout, first, second));
    }

private:
    std::expected<std::size_t, QelBinaryDecodeError> length_prefixed(const std::uint8_t* b, std::size_t n, std::size_t d,
                                                                     const Accepted& acc) {
        const std::size_t p = acc.a, w = acc.w;
        if (n < p + w) return std::unexpected(ctx_err(Kind::Truncated, acc.context, p + w, n));
        const std::uint64_t len = read_length_field(b + p, w);
        std::uint64_t end;
        if (__builtin_add_overflow(std::uint64_t(p + w), len, &end))
            return std::unexpected(ctx_err(Kind::InvalidLength, acc.context, len, n));
        if (end > n) return std::unexpected(ctx_err(Kind::InvalidLength, acc.context, len, n - p - w));
        const std::uint8_t* payload = b + p + w;
        if (acc.rule == Rule::Text && !is_valid_utf8({reinterpret_cast<const char*>(payload), len}))
            return std::unexpected(err(Kind::InvalidUtf8));
        if ((acc.rule == Rule::Values || acc.rule == Rule::Pairs) && len > 0) {
            std::size_t pos = 0, count = 0;
            // A run of numbers, nils or short texts is checked here where it stands, as `one`
            // would check each; anything else, or any refusal, is left to `one`, which names it.
            // The state the run uses is held in locals: the byte reads would otherwise make the
            // compiler load it again for every member.
            const std::size_t room = d + 1 <= limits_.max_depth ? limits_.max_values : 0;
            const std::size_t members_room = d + 2 <= limits_.max_depth ? limits_.max_values : 0;
            const std::uint8_t* plain_fixed = table_.plain_fixed.data();
            const bool* alike = alike_.data();
            // The size of a number, nil, short text or Bool at m that passes its check; else 0.
            auto plain_at = [plain_fixed](const std::uint8_t* m, std::size_t left) -> std::size_t {
                std::size_t fixed = plain_fixed[m[0]];
                if (m[0] == kShortText && left >= 2) {
                    fixed = 2 + std::size_t(m[1]);
                    if (fixed > left || !is_valid_utf8_short({reinterpret_cast<const char*>(m) + 2, fixed - 2})) fixed = 0;
                } else if (m[0] == kBool && left >= 2 && m[1] <= 1) {
                    fixed = 2;
                }
                return fixed <= left ? fixed : 0;
            };
            while (pos < len) {
                std::size_t seen = seen_;
                bool all_alike = all_checked_alike_;
                while (pos < len && seen < room) {
                    const std::uint8_t* m = payload + pos;
                    // Each header is found only from the one before: ask for the bytes ahead early.
                    __builtin_prefetch(m + 512);
                    const std::size_t left = len - pos;
                    const std::size_t fixed = plain_at(m, left);
                    if (fixed == 0) {
                        // A short array or dict of such members is checked here too, as `one`
                        // would check it and them; else it is left to `one`.
                        if ((m[0] != kArray1 && m[0] != kDict1) || left < 2) break;
                        const std::size_t inner_end = 2 + std::size_t(m[1]);
                        if (inner_end > left) break;
                        std::size_t q = 2, inner_seen = seen + 1, members = 0;
                        bool inner_alike = all_alike && alike[m[0]];
                        while (q < inner_end && inner_seen < members_room) {
                            const std::size_t f = plain_at(m + q, inner_end - q);
                            if (f == 0) break;
                            inner_alike = inner_alike && alike[m[q]];
                            ++inner_seen;
                            ++members;
                            q += f;
                        }
                        if (q < inner_end || (m[0] == kDict1 && members % 2 != 0)) break;
                        seen = inner_seen;
                        all_alike = inner_alike;
                        pos += inner_end;
                        ++count;
                        continue;
                    }
                    ++seen;
                    all_alike &= alike[m[0]];
                    pos += fixed;
                    ++count;
                    if (m[0] == kShortText || m[0] == kBool) continue;
                    // More of the same fixed-size code, four at a time: their header reads do not
                    // wait on one another, as reading one member to find the next does.
                    const std::uint8_t code = m[0];
                    while (len - pos >= 4 * fixed && room - seen >= 4 && payload[pos] == code &&
                           payload[pos + fixed] == code && payload[pos + 2 * fixed] == code &&
                           payload[pos + 3 * fixed] == code) {
                        pos += 4 * fixed;
                        seen += 4;
                        count += 4;
                    }
                }
                seen_ = seen;
                all_checked_alike_ = all_alike;
                if (pos >= len) break;
                auto size = one(payload + pos, len - pos, d + 1);
                if (!size) return size;
                pos += *size;
                ++count;
            }
            if (acc.rule == Rule::Pairs && count % 2 != 0) return std::unexpected(err(Kind::InvalidDictionaryPairing));
        }
        return end;
    }

    std::expected<std::size_t, QelBinaryDecodeError> entity_fields(const std::uint8_t* b, std::size_t n, std::size_t d,
                                                                   std::size_t f) {
        if (n <= f) return std::unexpected(ctx_err(Kind::Truncated, "entity fields", f + 1, n));
        auto size = one(b + f, n - f, d + 1);
        if (!size) return size;
        std::uint8_t h = b[f];
        if (h != 36 && h != 37) {
            std::optional<std::uint8_t> after;
            if (n > f + 1) after = b[f + 1];
            return std::unexpected(header_err(Kind::UnsupportedLayout, h, after));
        }
        return f + *size;
    }

    std::expected<std::size_t, QelBinaryDecodeError> fx_instance(const std::uint8_t* b, std::size_t n, std::size_t d) {
        if (n < 2) return std::unexpected(ctx_err(Kind::Truncated, "FXInstance", 2, 1));
        std::uint8_t h = b[1];
        if (h != 33 && h != 34 && h != 35 && h != 44 && h != 45) {
            std::optional<std::uint8_t> after;
            if (n > 2) after = b[2];
            return std::unexpected(header_err(Kind::UnsupportedLayout, h, after));
        }
        auto size = one(b + 1, n - 1, d + 1);
        if (!size) return size;
        return 1 + *size;
    }

    std::expected<std::size_t, QelBinaryDecodeError> string_wrapper(const std::uint8_t* b, std::size_t n, std::size_t d,
                                                                    std::string_view c) {
        if (n < 3) return std::unexpected(ctx_err(Kind::Truncated, c, 3, n));
        std::uint8_t h = b[2];
        if (h != 17 && h != 18 && h != 19) {
            std::optional<std::uint8_t> after;
            if (n > 3) after = b[3];
            return std::unexpected(header_err(Kind::UnsupportedLayout, h, after));
        }
        auto size = one(b + 2, n - 2, d + 1);
        if (!size) return size;
        return 2 + *size;
    }

    const BinaryDecodeLimits& limits_;
    static constexpr std::uint8_t kShortText = 17;
    static constexpr std::uint8_t kBool = 8;
    static constexpr std::uint8_t kArray1 = 40;
    static constexpr std::uint8_t kDict1 = 36;
    const std::array<bool, 256>& alike_ = checked_alike();
    const FirstByteTable& table_ = first_byte_table();
    std::size_t seen_ = 0;
    bool all_checked_alike_ = true;
};

std::string opt_byte(const std::optional<std::uint8_t>& b) {
    return b ? fmt::format("Some({})", *b) : std::string("None");
}

}  // namespace

std::string QelBinaryDecodeError::to_string() const {
    switch (kind) {
    case Kind::EmptyInput: return "EmptyInput";
    case Kind::RecordTooLarge: return fmt::format("RecordTooLarge {{ actual: {}, maximum: {} }}", a, b);
    case Kind::UnknownHeader: return fmt::format("UnknownHeader {{ first: {}, second: {} }}", a, opt_byte(second));
    case Kind::UnsupportedLayout: return fmt::format("UnsupportedLayout {{ first: {}, second: {} }}", a, opt_byte(second));
    case Kind::Truncated:
        return fmt::format("Truncated {{ context: {}, needed: {}, available: {} }}", kit::debug_str(context), a, b);
    case Kind::InvalidLength:
        return fmt::format("InvalidLength {{ context: {}, declared: {}, available: {} }}", kit::debug_str(context), a, b);
    case Kind::InvalidUtf8: return "InvalidUtf8";
    case Kind::InvalidBoolean: return fmt::format("InvalidBoolean({})", a);
    case Kind::InvalidDictionaryPairing: return "InvalidDictionaryPairing";
    case Kind::NestingLimitExceeded: return fmt::format("NestingLimitExceeded {{ maximum: {} }}", a);
    case Kind::ValueLimitExceeded: return fmt::format("ValueLimitExceeded {{ maximum: {} }}", a);
    case Kind::TrailingBytes: return fmt::format("TrailingBytes {{ consumed: {}, total: {} }}", a, b);
    case Kind::StoredElsewhere: return "StoredElsewhere";
    case Kind::LegacyLayoutError: return fmt::format("LegacyLayoutError({})", kit::debug_str(text));
    case Kind::NonCanonicalEncoding: return "NonCanonicalEncoding";
    }
    return "?";
}

namespace {

// `validate_qel_value`, also telling whether every value of the input is checked alike by the
// shared nested size check.
std::expected<std::size_t, QelBinaryDecodeError> validate(ValueBytes input, const BinaryDecodeLimits& limits,
                                                          bool& all_checked_alike) {
    all_checked_alike = false;
    if (input.empty()) return std::unexpected(err(Kind::EmptyInput));
    if (input.size() > limits.max_bytes) return std::unexpected(err(Kind::RecordTooLarge, input.size(), limits.max_bytes));
    Validator v(limits);
    auto size = v.one(input.data(), input.size(), 0);
    all_checked_alike = v.all_checked_alike();
    return size;
}

// The layout decoder's result for an input whose every value the walk above has checked just as
// the shared check would, and which is exactly one value: the shared check would accept it, so
// it is not run a second time. The handle is made as the layout decoder makes it.
Any0_ decode_checked_alike(ValueBytes input) {
    const LayoutInfo& l = kLayouts[kVariantOfHeader1[input[0]]];
    if (l.inline_size) return qel_value_from_pointer_no_copy(input.data());
    return qel_value_from_pointer_no_copy(copy_to_shelf(input));
}

}  // namespace

std::expected<std::size_t, QelBinaryDecodeError> validate_qel_value(ValueBytes input, const BinaryDecodeLimits& limits) {
    bool ignored;
    return validate(input, limits, ignored);
}

std::expected<Any0_, QelBinaryDecodeError> bytes_to_qel_value_nested_checked(ValueBytes input,
                                                                             const BinaryDecodeLimits& limits) {
    bool all_checked_alike = false;
    auto size = validate(input, limits, all_checked_alike);
    if (!size) return std::unexpected(size.error());
    if (*size < input.size()) return std::unexpected(err(Kind::TrailingBytes, *size, input.size()));
    if (all_checked_alike) {
        // The value is a byte-for-byte copy of the input, so it re-encodes to exactly the input
        // when its own measure of its size is the input's.
        Any0_ decoded = decode_checked_alike(input);
        if (decoded.to_bytes().size() != input.size()) return std::unexpected(err(Kind::NonCanonicalEncoding));
        return decoded;
    }
    auto decoded = decode_qel_value_layout(input);
    if (!decoded) {
        QelBinaryDecodeError e = err(Kind::LegacyLayoutError);
        e.text = std::move(decoded.error());
        return std::unexpected(std::move(e));
    }
    ValueBytes back = decoded->to_bytes();
    if (back.size() != input.size() || std::memcmp(back.data(), input.data(), input.size()) != 0)
        return std::unexpected(err(Kind::NonCanonicalEncoding));
    return *decoded;
}

}  // namespace qel::various
