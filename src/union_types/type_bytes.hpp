#pragma once
// The byte-string union `Bytes_`: the layout a payload takes and the text form of byte strings.
#include <cstdint>
#include <string>
#include <vector>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::union_types {

using layout_types::Bytes_;
using layout_types::ValueBytes;

// A byte-string value on the calling thread's shelf: short under 256 bytes, long over 65,535,
// else medium.
Bytes_ to_Bytes(ValueBytes data);

// The encoding that `to_Bytes` writes: the narrowest layout, short under 256 bytes, long over 65,535, else medium.
std::vector<std::uint8_t> encode_bytes(ValueBytes data);

// The layout of byte strings made by slicing, concatenating or repeating: short under 256
// bytes, else long (never medium).
std::vector<std::uint8_t> encode_bytes_short_or_long(ValueBytes data);

// b'...': the quotes and the backslash escaped with a backslash, bytes outside 0x20..0x7E as
// \xNN in lower-case hexadecimal, the rest as themselves.
std::string format_bytes_literal(ValueBytes data);

}  // namespace qel::union_types
