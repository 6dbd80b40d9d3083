#pragma once
// The long string layout: header 19, the text length in 8 little-endian bytes, the UTF-8 text.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::layout_types {

// The encoding of a text of any length.
std::vector<std::uint8_t> encode_string_long(std::string_view text);

}  // namespace qel::layout_types
