#pragma once
// The fields that entity, effect and error constructors receive as keyword arguments are checked
// and normalized here before the constructor builds its value.
//
// Names are strings with at most one trailing underscore. A name ending in "_" marks a
// collection-valued field: its value must be an array, a set or an empty dict (or, for entity
// types, a symbolic expression), and an empty dict there becomes an empty set.
#include <expected>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::various {

// A new fields dict on this thread's shelf, items in the input's order, or the first failure's
// text. On failure the partly written dict stays unreferenced on the shelf until the caller moves
// the frontier back.
std::expected<layout_types::Dict_, std::string> normalize_constructor_fields(const layout_types::Dict_& fields,
                                                                             bool allow_symbolic_values);

}  // namespace qel::various
