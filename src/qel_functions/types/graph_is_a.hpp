#pragma once
// The type tests that look into a Graph1 graph: one node against an entity schema, and a whole
// graph against a Graph schema. Both read the graph in place.
#include <cstdint>

#include "layout_types/any0.hpp"
#include "layout_types/graph1.hpp"

namespace qel::qel_functions::types {

// An entity node against a refined entity type (its encoding): the token, the identity case and
// the fields, read from the node's outgoing relations (a field's values are the relations' far
// ends; a multiary field whose only end is a list is that list's elements).
bool graph_node_is_a_entity_schema(const layout_types::GRef& node, const std::uint8_t* schema);

// Every entity atom of the graph (whose bytes begin at `graph`) passes the entry of its type; a
// type without an entry passes only an open schema.
bool graph1_matches_refined_type(const std::uint8_t* graph, const layout_types::Any0_& schema);

}  // namespace qel::qel_functions::types
