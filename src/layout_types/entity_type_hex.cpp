// Entity types named by their token's hex text, as the notation and the type objects write them.
#include "layout_types/any0.hpp"

namespace qel::layout_types {

std::expected<EntityType_, std::string> EntityType_::new_from_hex_encoding(std::string_view hex) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    const std::string refusal = "EntityType hexadecimal encoding must contain exactly 10 lowercase hexadecimal characters";
    if (hex.size() != 10) return std::unexpected(refusal);
    EntityType_ t;
    t.bytes[0] = 30;
    for (std::size_t i = 0; i < 5; ++i) {
        int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::unexpected(refusal);
        t.bytes[1 + i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return t;
}

}  // namespace qel::layout_types
