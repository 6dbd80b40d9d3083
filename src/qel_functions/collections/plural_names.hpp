#pragma once
// Plural keys and fields: a name ending in "_" holds a collection, the same name without its
// trailing underscores holds one value.
#include <cstdint>
#include <optional>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::collections {

// The text of a string key that is not empty and ends with "_"; none for other keys.
std::optional<std::string_view> plural_name(const layout_types::Any0_& key);
// "tags" for "tags_" and "tags__"; the empty name for a name made only of underscores.
std::string_view singular_name(std::string_view plural);

// An empty set (filler blocks alone count as empty) or a dict with no pair.
bool is_empty_set_or_dict(const layout_types::Any0_& value);

// The number of elements of an array or a set, counted up to `limit`; none for other values.
std::optional<std::uint64_t> element_count(const layout_types::Any0_& value, std::uint64_t limit);
// The first element of a non-empty array or set.
layout_types::Any0_ first_element(const layout_types::Any0_& value);

}  // namespace qel::qel_functions::collections
