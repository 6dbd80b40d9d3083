#pragma once
// The graph schema type Graph[...] (`RefinedGraphType_`, members/RefinedGraphType_.inc) and the
// two questions its construction asks of other types.
#include <expected>
#include <string>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// The entity type a schema entry stands for: an entity type itself, or a refined entity type's;
// any other type is refused with the text that names it.
std::expected<EntityType_, std::string> base_entity_type(const Any0_& entry);

// Appends the entity types that a type mentions, depth first, in the order they appear. A
// refined entity type counts as its own entity type: its fields are not entered.
void entity_types_in_type(const Any0_& type, std::vector<EntityType_>& out);

}  // namespace qel::layout_types
