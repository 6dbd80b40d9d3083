#pragma once
// What a content hash or Merkle hash names: the six-byte descriptor (a kind byte and five bytes
// of kind data, zero-padded) stored after the hash value's header.
#include <array>
#include <cstdint>

namespace qel::layout_types {

struct HashedKind {
    std::array<std::uint8_t, 6> descriptor{};

    // Kind 4: the broad kinds of value.
    enum class Broad : std::uint8_t {
        String = 1, Bytes = 2, Array = 3, Set = 4, Dict = 5, Graph = 6,
        LayoutType = 9, Nil = 10, Bool = 11, Int = 12, Float = 13,
    };
    static constexpr HashedKind broad(Broad b) noexcept { return {{4, static_cast<std::uint8_t>(b), 0, 0, 0, 0}}; }
    // Kind 5: a value of a one-byte header layout.
    static constexpr HashedKind header1(std::uint8_t code) noexcept { return {{5, code, 0, 0, 0, 0}}; }
    // Kind 6: a value of a two-byte header layout.
    static constexpr HashedKind header2(std::uint8_t family, std::uint8_t sub) noexcept {
        return {{6, family, sub, 0, 0, 0}};
    }
    // Kinds 1 to 3: an entity, effect or error type by its token.
    static constexpr HashedKind typed(std::uint8_t kind, const std::array<std::uint8_t, 5>& token) noexcept {
        return {{kind, token[0], token[1], token[2], token[3], token[4]}};
    }
};

}  // namespace qel::layout_types
