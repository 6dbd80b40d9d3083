#include "layout_types/uids.hpp"

#include <fmt/format.h>

#include <vector>

namespace qel::layout_types {
namespace {

constexpr std::string_view kLeaf = "\xF0\x9F\x8D\x83";     // 🍃
constexpr std::string_view kIceCube = "\xF0\x9F\xA7\x8A";  // 🧊
constexpr std::string_view kMoai = "\xF0\x9F\x97\xBF";     // 🗿
constexpr std::string_view kRock = "\xF0\x9F\xAA\xA8";     // 🪨

int hex_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The characters of a UTF-8 text as byte ranges (a malformed byte is one character).
std::vector<std::string_view> characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (i + len > s.size()) len = 1;
        out.push_back(s.substr(i, len));
        i += len;
    }
    return out;
}

bool is_hex_char(std::string_view ch) noexcept { return ch.size() == 1 && hex_value(ch[0]) >= 0; }

void decode_hex(std::string_view digits, std::uint8_t* out) noexcept {
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out[i / 2] = static_cast<std::uint8_t>(hex_value(digits[i]) * 16 + hex_value(digits[i + 1]));
}

std::optional<Hash32> parse_hash(std::string_view text, std::string_view emoji) {
    if (text.size() < 5 || !text.starts_with(emoji) || text[4] != '-') return std::nullopt;
    // 66 characters: the emoji, "-" and 64 one-byte digits.
    if (text.size() != 69) return std::nullopt;
    std::string_view digits = text.substr(5);
    for (char c : digits)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    Hash32 h;
    decode_hex(digits, h.data());
    return h;
}

}  // namespace

std::string to_hex(const std::uint8_t* p, std::size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(2 * n, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = kDigits[p[i] >> 4];
        out[2 * i + 1] = kDigits[p[i] & 15];
    }
    return out;
}

std::expected<PlatonicUID_, std::string> PlatonicUID_::new_(std::string_view text) {
    if (text.size() < 4 || !text.starts_with(kLeaf))
        return std::unexpected(std::string("Invalid format: UID must start with the emoji '🍃'"));
    if (text.size() != 25)
        return std::unexpected(std::string("Invalid length: UID must be of the form '🍃-43657436a67864532541'"));
    if (text[4] != '-')
        return std::unexpected(std::string("Invalid format: UID must have '-' character in the correct position"));
    for (std::string_view ch : characters(text.substr(5)))
        if (!is_hex_char(ch))
            return std::unexpected(
                fmt::format("Error constructing valid UID: Invalid character '{}': all characters must be hex", ch));
    PlatonicUID_ uid;
    decode_hex(text.substr(5), uid.bytes.data());
    return uid;
}

std::expected<PlatonicUID_, std::string> PlatonicUID_::parse_bare_hex(std::string_view text) {
    if (text.size() != 20)
        return std::unexpected(
            fmt::format("The input string must have exactly 20 hex characters. Input was: {}", text));
    PlatonicUID_ uid;
    for (std::size_t i = 0; i < 10; ++i) {
        std::string_view piece = text.substr(2 * i, 2);
        // A piece that cuts a multi-byte character is not text on its own.
        auto b0 = static_cast<unsigned char>(piece[0]), b1 = static_cast<unsigned char>(piece[1]);
        bool two_ascii = b0 < 0x80 && b1 < 0x80;
        bool one_two_byte_char = b0 >= 0xC2 && b0 <= 0xDF && (b1 & 0xC0) == 0x80;
        if (!two_ascii && !one_two_byte_char)
            return std::unexpected(std::string(
                "Failed to convert bytes to UTF-8 string. This should never happen for a hex string."));
        int hi = hex_value(piece[0]), lo = hex_value(piece[1]);
        if (hi < 0 || lo < 0)
            return std::unexpected(fmt::format("Invalid hex character pair: '{}'. The input was: {}", piece, text));
        uid.bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return uid;
}

std::string PlatonicUID_::to_string() const { return std::string(kLeaf) + "-" + to_hex(bytes.data(), 10); }

std::expected<SnapshotUID_, std::string> SnapshotUID_::new_(std::string_view text) {
    if (text.size() < 4 || !text.starts_with(kIceCube))
        return std::unexpected(std::string("Invalid format: SnapshotUID must start with the emoji '🧊'"));
    if (text.size() != 50)
        return std::unexpected(std::string(
            "Invalid length: SnapshotUID must be of the form '🧊-43657436a67864532541-76485123054b8734ba43f932'"));
    auto chars = characters(text);
    if (chars.size() < 23 || chars[1] != "-" || chars[22] != "-")
        return std::unexpected(
            std::string("Invalid format: SnapshotUID must have '-' characters in the correct positions"));
    std::string digits;
    for (std::size_t i = 2; i < chars.size(); ++i) {
        if (i == 22) continue;
        if (!is_hex_char(chars[i]))
            return std::unexpected(fmt::format(
                "Error constructing valid SnapshotUID: Invalid character '{}': all characters must be hex", chars[i]));
        digits += chars[i];
    }
    SnapshotUID_ uid{};
    if (digits.size() != 44)  // 50 bytes of hex characters after the checks above always make 44
        return std::unexpected(
            std::string("Invalid format: SnapshotUID must have '-' characters in the correct positions"));
    decode_hex(digits, uid.bytes.data());
    return uid;
}

std::string SnapshotUID_::to_string() const {
    return std::string(kIceCube) + "-" + to_hex(bytes.data(), 10) + "-" + to_hex(bytes.data() + 10, 12);
}

std::optional<Hash32> parse_value_hash_string(std::string_view text) { return parse_hash(text, kMoai); }
std::optional<Hash32> parse_merkle_hash_string(std::string_view text) { return parse_hash(text, kRock); }
std::string value_hash_to_string(const Hash32& h) { return std::string(kMoai) + "-" + to_hex(h.data(), 32); }
std::string merkle_hash_to_string(const Hash32& h) { return std::string(kRock) + "-" + to_hex(h.data(), 32); }

}  // namespace qel::layout_types
