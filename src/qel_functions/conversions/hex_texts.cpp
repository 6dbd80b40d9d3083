// hex_to_bytes and platonic_uid_to_bytes: hexadecimal text to a byte string. Bad input stops the
// call; neither returns an error value.
#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "union_types/type_bytes.hpp"

namespace {

std::optional<std::uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

// The character at byte `index` of `text`, whole if it is a multi-byte UTF-8 sequence.
std::string_view character_at(std::string_view text, std::size_t index) {
    std::size_t end = index + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return text.substr(index, end - index);
}

std::vector<std::uint8_t> decode_hex(std::string_view text) {
    constexpr std::string_view prefix = "input to 'hex_to_bytes' must be a valid hex string: ";
    if (text.size() % 2 != 0) qel::panic(std::string(prefix) + "Odd number of digits");
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        auto hi = hex_digit(text[i]);
        if (!hi) qel::panic(fmt::format("{}Invalid character '{}' at position {}", prefix, character_at(text, i), i));
        auto lo = hex_digit(text[i + 1]);
        if (!lo) {
            qel::panic(fmt::format("{}Invalid character '{}' at position {}", prefix, character_at(text, i + 1), i + 1));
        }
        out.push_back(static_cast<std::uint8_t>(*hi << 4 | *lo));
    }
    return out;
}

// A pair of the UID's twenty digits read as an unsigned number of at most two digits; a leading
// "+" leaves one digit.
std::uint8_t uid_pair(std::string_view pair) {
    constexpr std::string_view prefix = "ErrorType: Could not convert hex characters to byte: ";
    std::string_view digits = pair;
    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
    if (digits.empty()) qel::panic(std::string(prefix) + "invalid digit found in string");
    unsigned value = 0;
    for (char c : digits) {
        auto d = hex_digit(c);
        if (!d) qel::panic(std::string(prefix) + "invalid digit found in string");
        value = value * 16 + *d;
    }
    return static_cast<std::uint8_t>(value);
}

std::vector<std::uint8_t> decode_platonic_uid(std::string_view text) {
    constexpr std::string_view leaf = "\xF0\x9F\x8D\x83-";
    if (text.size() != 25) {
        qel::panic(fmt::format("The input string must have exactly 25 characters. Input was: {}", text));
    }
    if (!text.starts_with(leaf)) qel::panic(fmt::format("The input string must start with '🍃-'. Input was: {}", text));
    std::vector<std::uint8_t> out;
    out.reserve(10);
    for (std::size_t i = leaf.size(); i < text.size(); i += 2) out.push_back(uid_pair(text.substr(i, 2)));
    return out;
}

}  // namespace

QEL_COMPILED_METHOD(hex_to_bytes, 0628a467f9356c5960e1, a7f287d8dccba5b5e3e2, Bytes_, (String_, text)) {
    const std::string owned(text.as_str());
    const auto decoded = decode_hex(owned);
    return qel::union_types::to_Bytes(decoded);
}

QEL_COMPILED_METHOD(platonic_uid_to_bytes, bf6c747d4212402b16d2, 78ad6c268712f62d50b7, Bytes_, (String_, text)) {
    const std::string owned(text.as_str());
    const auto decoded = decode_platonic_uid(owned);
    return qel::union_types::to_Bytes(decoded);
}
