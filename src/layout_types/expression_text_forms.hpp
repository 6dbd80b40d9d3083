#pragma once
// The text forms of expression trees: one line, every two-operand node in parentheses, so the
// text of a tree is unique without any precedence rules. Symbolic expressions print their
// variables as "V.<name>" and know the call nodes; Z-expressions print their leaf as "Z".
#include <string>

#include "layout_types/any0.hpp"

namespace qel::layout_types::expression_nodes {

enum class Flavour { Symbolic, Z };

// The text of the node `entity` and its children. Each level takes one step of the value
// printer's nesting guard, so a tree deeper than its limit panics instead of exhausting the stack.
std::string node_text(const Any0_& entity, Flavour flavour);

}  // namespace qel::layout_types::expression_nodes
