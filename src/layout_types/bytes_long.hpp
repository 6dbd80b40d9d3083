#pragma once
// The long byte-string layout: header 22, the payload length in 8 little-endian bytes, the bytes.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::layout_types {

// The encoding of any number of bytes.
std::vector<std::uint8_t> encode_bytes_long(ValueBytes data);

}  // namespace qel::layout_types
