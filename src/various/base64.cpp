#include "various/base64.hpp"

#include <fmt/format.h>

#include <array>

namespace qel::various {

namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::array<std::int8_t, 256> reverse_table(std::string_view alphabet) {
    std::array<std::int8_t, 256> t{};
    for (auto& x : t) x = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}

constexpr auto kStandardReverse = reverse_table(kStandard);
constexpr auto kUrlSafeReverse = reverse_table(kUrlSafe);

}  // namespace

std::string Base64DecodeError::to_string() const {
    switch (kind) {
        case Kind::InvalidByte: return fmt::format("InvalidByte({}, {})", offset, byte);
        case Kind::InvalidLength: return fmt::format("InvalidLength({})", offset);
        case Kind::InvalidLastSymbol: return fmt::format("InvalidLastSymbol({}, {})", offset, byte);
        case Kind::InvalidPadding: return "InvalidPadding";
    }
    return "InvalidPadding";
}

std::string base64_encode(std::span<const std::uint8_t> bytes, Base64Alphabet alphabet, Base64Padding padding) {
    const std::string_view a = alphabet == Base64Alphabet::Standard ? kStandard : kUrlSafe;
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        out.push_back(a[n >> 18 & 63]);
        out.push_back(a[n >> 12 & 63]);
        out.push_back(a[n >> 6 & 63]);
        out.push_back(a[n & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0) return out;
    std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
    out.push_back(a[n >> 18 & 63]);
    out.push_back(a[n >> 12 & 63]);
    if (rest == 2) out.push_back(a[n >> 6 & 63]);
    if (padding == Base64Padding::Required) out.append(rest == 1 ? "==" : "=");
    return out;
}

std::expected<std::vector<std::uint8_t>, Base64DecodeError> base64_decode(std::string_view text,
                                                                         Base64Alphabet alphabet,
                                                                         Base64Padding padding) {
    using E = Base64DecodeError;
    const auto& rev = alphabet == Base64Alphabet::Standard ? kStandardReverse : kUrlSafeReverse;
    // The symbols proper: everything before the first "=".
    std::size_t symbols = text.find('=');
    if (symbols == std::string_view::npos) symbols = text.size();
    for (std::size_t i = 0; i < symbols; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (rev[c] < 0) return std::unexpected(E{E::Kind::InvalidByte, i, c});
    }
    const std::size_t pad = text.size() - symbols;
    for (std::size_t i = symbols; i < text.size(); ++i)
        if (text[i] != '=') return std::unexpected(E{E::Kind::InvalidByte, i, static_cast<std::uint8_t>(text[i])});
    // One symbol left over carries only six bits: no whole byte.
    if (symbols % 4 == 1) return std::unexpected(E{E::Kind::InvalidLength, symbols});
    const std::size_t needed_pad = symbols % 4 == 0 ? 0 : 4 - symbols % 4;
    if (padding == Base64Padding::Forbidden ? pad != 0 : pad != needed_pad)
        return std::unexpected(E{E::Kind::InvalidPadding});

    std::vector<std::uint8_t> out;
    out.reserve(symbols / 4 * 3 + 2);
    std::size_t i = 0;
    for (; i + 4 <= symbols; i += 4) {
        const std::uint32_t n = std::uint32_t(rev[static_cast<unsigned char>(text[i])]) << 18 |
                                std::uint32_t(rev[static_cast<unsigned char>(text[i + 1])]) << 12 |
                                std::uint32_t(rev[static_cast<unsigned char>(text[i + 2])]) << 6 |
                                std::uint32_t(rev[static_cast<unsigned char>(text[i + 3])]);
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(n));
    }
    const std::size_t rest = symbols - i;
    if (rest == 0) return out;
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < rest; ++k) n |= std::uint32_t(rev[static_cast<unsigned char>(text[i + k])]) << (18 - 6 * k);
    // The bits past the last whole byte must be zero, or two texts would decode alike.
    const std::uint32_t unused = rest == 2 ? n & 0xFFFF : n & 0xFF;
    if (unused != 0) {
        const std::size_t last = i + rest - 1;
        return std::unexpected(E{E::Kind::InvalidLastSymbol, last, static_cast<std::uint8_t>(text[last])});
    }
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (rest == 3) out.push_back(static_cast<std::uint8_t>(n >> 8));
    return out;
}

}  // namespace qel::various
