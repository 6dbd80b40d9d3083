#pragma once
// The registry of custom wrapped types: a fixed table of names, five-byte encodings and the type
// that a wrapped value must belong to ("HTML" wraps a string, "WordDocument" bytes, ...). The
// table is built once on first use and never changes; every lookup returns a copy.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel::fx::custom_wrapped_types {

using Encoding = std::array<std::uint8_t, 5>;

// The encoding of the entry with exactly this name.
std::optional<Encoding> cache_lookup_forward(std::string_view name);
// The name of the entry with this encoding.
std::optional<std::string> cache_lookup_reverse(std::span<const std::uint8_t, 5> encoding);
// The encoded type value that the entry's wrapped values must belong to.
std::optional<std::vector<std::uint8_t>> get_wrapped_type_bytes_for_encoding(std::span<const std::uint8_t, 5> encoding);

// "[16, 151, 190, 173, 183]": how texts show an encoding.
std::string encoding_debug_list(std::span<const std::uint8_t, 5> encoding);

}  // namespace qel::fx::custom_wrapped_types
