#pragma once
// Header codes of the value encoding and the sizes of encoded values.
//
// Every value begins with a one-byte `HeaderCode` or a family byte and a sub-code (`HeaderCode2`);
// its total size follows from the header, length fields at fixed places and nested values.
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <string_view>

#include "layout_types/catalogue_generated.hpp"

namespace qel::layout_types {

inline std::uint16_t read_le_u16(const std::uint8_t* p) noexcept {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t read_le_u32(const std::uint8_t* p) noexcept {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // little-endian host
}
inline std::uint64_t read_le_u48(const std::uint8_t* p) noexcept {
    std::uint64_t v = 0;
    std::memcpy(&v, p, 6);
    return v;
}
inline std::uint64_t read_le_u64(const std::uint8_t* p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline std::uint8_t read_le_u8(const std::uint8_t* p) noexcept { return p[0]; }

// An error without detail, as the header conversions report it.
struct HeaderCodeError {};

// A value code (57 and 58 included) or 255; every other byte, the block codes included, fails.
std::expected<HeaderCode, HeaderCodeError> header_code_try_from(std::uint8_t b) noexcept;
// Exactly the pairs of the two-byte table; family first.
std::expected<HeaderCode2, HeaderCodeError> header_code2_try_from(std::uint8_t family,
                                                                  std::uint8_t sub) noexcept;

// The byte's code for value and block codes; none (254) for every other byte, 255 included.
// None means the byte opens a two-byte header or is no header at all.
inline constexpr std::uint8_t kNoHeaderCode = 254;
std::uint8_t to_header_code(std::uint8_t b) noexcept;
std::optional<HeaderCode2> to_header_code2(std::uint8_t family, std::uint8_t sub) noexcept;

// Names of the members, without the trailing underscore of the layout type.
std::string_view header_code1_to_type_name(std::uint8_t code);
std::string_view header_code2_to_type_name(std::uint8_t family, std::uint8_t sub);

// The two-value size rules (codes 46 and 84/19), from the address of the header.
std::size_t entity_local_name_fields_size(const std::uint8_t* p);
std::size_t plus_entity_local_name_instance_fields_size(const std::uint8_t* p);

// Size of a filler block inside a container (codes 1 to 3 only).
std::size_t filler_block_size(const std::uint8_t* p);

}  // namespace qel::layout_types
