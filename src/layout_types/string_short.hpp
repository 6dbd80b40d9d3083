#pragma once
// The short string layout: header 17, the text length in one byte, the UTF-8 text.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::layout_types {

// The encoding of a text of at most 255 bytes; a longer one gives the error text.
inline constexpr std::string_view kStringShortTooLong =
    "StringShort can only store strings of length 0..=255";
std::expected<std::vector<std::uint8_t>, std::string> encode_string_short(std::string_view text);

}  // namespace qel::layout_types
