#pragma once
// Five-byte codes for relation triple types, made on first use, the same for the rest of the
// process, kept in memory only. The key is the triple type's encoding as stored.
#include <array>
#include <cstdint>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

using RelationTripleTypeShorthand = std::array<std::uint8_t, 5>;

RelationTripleTypeShorthand get_or_generate_relation_triple_type_encoding(const RelationTripleType_& triple);

// "{", one line per pair ("  RelationTripleType(bytes=<hex>): <hex>,   [a, b, c, d, e]"), "}".
std::string relation_triple_shorthand_map_text();

}  // namespace qel::layout_types
