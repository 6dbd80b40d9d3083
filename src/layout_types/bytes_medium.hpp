#pragma once
// The medium byte-string layout: header 21, the payload length in 2 little-endian bytes, the bytes.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::layout_types {

// The encoding of at most 65,535 bytes; more give the error text.
inline constexpr std::string_view kBytesMediumTooLong = "BytesMedium cannot store strings longer than 65535";
std::expected<std::vector<std::uint8_t>, std::string> encode_bytes_medium(ValueBytes data);

}  // namespace qel::layout_types
