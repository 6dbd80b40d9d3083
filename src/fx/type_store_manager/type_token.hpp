#pragma once
// Five-byte type tokens and their text forms.
//
// Entity, error and effect type names share one token space; relation type names have tokens of
// their own, so the same five bytes may stand for an entity type and for a relation type.
#include <array>
#include <cstdint>
#include <string>

namespace qel::fx::type_store_manager {

using EntityTypeToken = std::array<std::uint8_t, 5>;
using RelationTypeToken = std::array<std::uint8_t, 5>;

// The token as a number: little-endian, byte 0 the least significant.
constexpr std::uint64_t token_value(const EntityTypeToken& t) noexcept {
    std::uint64_t v = 0;
    for (int i = 4; i >= 0; --i) v = (v << 8) | t[static_cast<std::size_t>(i)];
    return v;
}

constexpr EntityTypeToken token_from_value(std::uint64_t v) noexcept {
    EntityTypeToken t{};
    for (std::size_t i = 0; i < 5; ++i) t[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return t;
}

// Ten lowercase hex digits in stored byte order ("b4e859daed").
std::string token_hex(const EntityTypeToken& t);
// The debug form of a five-byte array ("[180, 232, 89, 218, 237]").
std::string token_debug(const EntityTypeToken& t);

}  // namespace qel::fx::type_store_manager
