#pragma once
// The form shared by strings and byte strings: a header code, the payload length as a
// little-endian integer of 1, 2 or 8 bytes, then the payload.
#include <cstdint>
#include <cstring>
#include <vector>

#include "layout_types/layout_handle.hpp"

namespace qel::layout_types {

inline std::vector<std::uint8_t> encode_length_prefixed(std::uint8_t header, std::size_t width,
                                                        ValueBytes payload) {
    std::vector<std::uint8_t> out(1 + width + payload.size());
    out[0] = header;
    std::uint64_t n = payload.size();
    std::memcpy(out.data() + 1, &n, width);  // little-endian host; callers check that n fits
    if (!payload.empty()) std::memcpy(out.data() + 1 + width, payload.data(), payload.size());
    return out;
}

// Writes the same form as one value on the calling thread's shelf and returns its address
// (the caller has checked that the length fits the width).
const std::uint8_t* place_length_prefixed(std::uint8_t header, std::size_t width, ValueBytes payload);

inline ValueBytes text_bytes(std::string_view text) noexcept {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace qel::layout_types
