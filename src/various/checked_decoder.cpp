// The checked decoder for bytes from a peer: one forward pass that never reads outside the input,
// bounded by the caller's limits, then a decode that must re-encode to exactly the input.
#include <fmt/format.h>

#include <cstring>

#include "kit/debug_text.hpp"
#include "various/bytes_to_qel_value.hpp"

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

bool valid_utf8(const std::uint8_t* p, std::size_t n) noexcept {
    std::size_t i = 0;
    while (i < n) {
        std::uint8_t c = p[i];
        if (c < 0x80) { ++i; continue; }
        std::size_t len;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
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

// Headers that some layout has: every one-byte value code but 57 and 58, and the 92 pairs.
bool known_header(std::uint8_t first, bool has_second, std::uint8_t second) noexcept {
    if (kVariantOfHeader1[first] != 255) return true;
    return has_second && is_family_byte(first) && variant_of_header2(first, second) != 255;
}

class Validator {
public:
    explicit Validator(const BinaryDecodeLimits& limits) : limits_(limits) {}

    std::expected<std::size_t, QelBinaryDecodeError> one(const std::uint8_t* b, std::size_t n, std::size_t d) {
        if (d > limits_.max_depth) return std::unexpected(err(Kind::NestingLimitExceeded, limits_.max_depth));
        if (++seen_ > limits_.max_values) return std::unexpected(err(Kind::ValueLimitExceeded, limits_.max_values));
        if (n == 0) return std::unexpected(err(Kind::EmptyInput));
        std::uint8_t first = b[0];
        if (first == 255) return std::unexpected(err(Kind::StoredElsewhere));
        std::optional<std::uint8_t> second;
        if (n >= 2) second = b[1];
        if (is_family_byte(first) && !second)
            return std::unexpected(ctx_err(Kind::Truncated, "two-byte header", 2, 1));
        Accepted acc = accepted(first, second.value_or(0));
        if (acc.rule == Rule::Unsupported || (!is_family_byte(first) && kVariantOfHeader1[first] == 255)) {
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
        std::uint64_t len = 0;
        std::memcpy(&len, b + p, w);
        std::uint64_t end;
        if (__builtin_add_overflow(std::uint64_t(p + w), len, &end))
            return std::unexpected(ctx_err(Kind::InvalidLength, acc.context, len, n));
        if (end > n) return std::unexpected(ctx_err(Kind::InvalidLength, acc.context, len, n - p - w));
        const std::uint8_t* payload = b + p + w;
        if (acc.rule == Rule::Text && !valid_utf8(payload, len)) return std::unexpected(err(Kind::InvalidUtf8));
        if ((acc.rule == Rule::Values || acc.rule == Rule::Pairs) && len > 0) {
            std::size_t pos = 0, count = 0;
            while (pos < len) {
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
    std::size_t seen_ = 0;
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

std::expected<std::size_t, QelBinaryDecodeError> validate_qel_value(ValueBytes input, const BinaryDecodeLimits& limits) {
    if (input.empty()) return std::unexpected(err(Kind::EmptyInput));
    if (input.size() > limits.max_bytes) return std::unexpected(err(Kind::RecordTooLarge, input.size(), limits.max_bytes));
    Validator v(limits);
    return v.one(input.data(), input.size(), 0);
}

std::expected<Any0_, QelBinaryDecodeError> bytes_to_qel_value_nested_checked(ValueBytes input,
                                                                             const BinaryDecodeLimits& limits) {
    auto size = validate_qel_value(input, limits);
    if (!size) return std::unexpected(size.error());
    if (*size < input.size()) return std::unexpected(err(Kind::TrailingBytes, *size, input.size()));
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
