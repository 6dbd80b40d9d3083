#pragma once
// Base64 text and back (RFC 4648), strict in what it reads: a character outside the alphabet
// (whitespace included), a misplaced or missing "=", and a last character whose unused low bits
// are not zero are all refused, so that every byte string has exactly one accepted text.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel::various {

enum class Base64Alphabet : std::uint8_t { Standard, UrlSafe };
enum class Base64Padding : std::uint8_t { Required, Forbidden };

std::string base64_encode(std::span<const std::uint8_t> bytes, Base64Alphabet alphabet, Base64Padding padding);

// Why a text was refused, printed as "InvalidByte(4, 45)", "InvalidLength(5)",
// "InvalidLastSymbol(3, 66)" or "InvalidPadding" (offsets count characters from 0).
struct Base64DecodeError {
    enum class Kind : std::uint8_t { InvalidByte, InvalidLength, InvalidLastSymbol, InvalidPadding };
    Kind kind;
    std::size_t offset = 0;
    std::uint8_t byte = 0;
    std::string to_string() const;
};

std::expected<std::vector<std::uint8_t>, Base64DecodeError> base64_decode(std::string_view text,
                                                                         Base64Alphabet alphabet,
                                                                         Base64Padding padding);

}  // namespace qel::various
