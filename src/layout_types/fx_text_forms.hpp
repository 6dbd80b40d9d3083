#pragma once
// Text form of effect types: "FX." and the name of the type token, which effect types share with
// entity types ("FX('<token hex>')" for a token without a name, as an entity type prints).
#include <cstdint>
#include <string>

namespace qel::layout_types {

std::string fx_type_text(const std::uint8_t* token);

}  // namespace qel::layout_types
