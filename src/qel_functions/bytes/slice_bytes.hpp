#pragma once
// Slicing byte strings by bytes.
#include <cstdint>
#include <vector>

#include "layout_types/layout_handle.hpp"

namespace qel::qel_functions::bytes {

using layout_types::ValueBytes;

// The bytes from start up to, not including, end, normalised as text slices are: negative
// positions count from the end, positions are clamped, a start at or after the end is empty.
ValueBytes slice_bytes(ValueBytes data, std::int64_t start, std::int64_t end);

// The bytes at start, start + step, ... before stop, for the interpreter's normalised start,
// stop and step (a step of zero is a broken invariant).
std::vector<std::uint8_t> slice_bytes_stepped(ValueBytes data, std::int64_t start, std::int64_t stop,
                                              std::int64_t step);

// The value that a slice key selects: a short byte string under 256 bytes, else a long one.
std::vector<std::uint8_t> slice_bytes_encoded(ValueBytes data, std::int64_t start, std::int64_t stop,
                                              std::int64_t step);

}  // namespace qel::qel_functions::bytes
