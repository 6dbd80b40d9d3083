#pragma once
// UTF-8 helpers for text read from values.
#include <cstddef>
#include <string>
#include <string_view>

namespace qel::various {

// The length of the well-formed UTF-8 sequence at the start of `bytes`; 0 when it is ill-formed
// or cut short.
std::size_t utf8_sequence_length(std::string_view bytes) noexcept;

bool is_valid_utf8(std::string_view bytes) noexcept;

// The same, for the many short texts of a value checked one after another: an all-ASCII text
// (the common case) is answered here without a call.
inline bool is_valid_utf8_short(std::string_view bytes) noexcept {
    unsigned char any = 0;
    for (char c : bytes) any |= static_cast<unsigned char>(c);
    return any < 0x80 || is_valid_utf8(bytes);
}

// An owned copy in which each maximal ill-formed subsequence becomes U+FFFD; well-formed text
// is copied exactly.
std::string utf8_lossy(std::string_view bytes);

}  // namespace qel::various
