#pragma once
// The medium string layout: header 18, the text length in 2 little-endian bytes, the UTF-8 text.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::layout_types {

// The encoding of a text of at most 65,535 bytes; a longer one gives the error text.
inline constexpr std::string_view kStringMediumTooLong =
    "StringMedium can only store strings of length 0..=65535";
std::expected<std::vector<std::uint8_t>, std::string> encode_string_medium(std::string_view text);

}  // namespace qel::layout_types
