#pragma once
// Key equality of single values: whether two values count as the same key although their
// encodings differ (numbers of different widths, booleans against 0 and 1, the length forms of
// strings and byte strings, graph references against the values they point to).
#include <optional>

#include "layout_types/any0.hpp"

namespace qel::various {

// Symmetric; stops only on a boolean whose byte is neither 0 nor 1, and on a layout without a
// size that reaches the byte comparison.
bool lookup_key_equal(const layout_types::Any0_& a, const layout_types::Any0_& b);

// Two graph references: the same reference, or views of their atoms equal as keys.
bool compare_graph_refs(const layout_types::GraphRef_& a, const layout_types::GraphRef_& b);
// A graph reference against another value: the atom's view equal to it as a key.
bool compare_graph_to_value(const layout_types::GraphRef_& ref, const layout_types::Any0_& other);

// The value a graph reference stands for: the view of its block in its graph, when the graph is
// loaded and the block has one.
std::optional<layout_types::Any0_> resolve_graph_ref(const layout_types::GraphRef_& ref);

}  // namespace qel::various
