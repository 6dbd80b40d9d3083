#pragma once
// The short byte-string layout: header 20, the payload length in one byte, the bytes.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::layout_types {

// The encoding of at most 255 bytes; more give the error text.
inline constexpr std::string_view kBytesShortTooLong = "BytesShort cannot store strings longer than 255";
std::expected<std::vector<std::uint8_t>, std::string> encode_bytes_short(ValueBytes data);

}  // namespace qel::layout_types
