#pragma once
// The keys or the values of a dict, or the field names or field values of an entity, as an
// array in stored order (a hashed dict in the order of its pair region, never of its slots).
// Each element is the complete encoding as stored: an Int8 key stays an Int8.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::collections {

enum class PairSide : bool { Key, Value };

layout_types::Array_ dict_side(const layout_types::Dict_& d, PairSide side);
// Entities without fields give the empty array.
layout_types::Array_ entity_side(const layout_types::Entity_& e, PairSide side);

}  // namespace qel::qel_functions::collections
