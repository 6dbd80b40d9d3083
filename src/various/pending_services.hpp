#pragma once
// Services that equality needs from other subsystems: the evaluator of lazy values and the graph
// store.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::various {

// Applies the lazy value's operation chain to its input on the calling thread (the codebase
// manager's `evaluate_lazy_value`).
std::expected<layout_types::Any0_, std::string> evaluate_lazy_value(const layout_types::LazyValue_& lazy);

// A stored graph, loaded: its whole buffer.
struct LoadedGraph {
    layout_types::ValueBytes buffer;
};

// The graph with that BLAKE3 hash from the calling thread's store, then the process-wide one
// (layout_types/graph_store.hpp); its buffer is the stored value, valid for the process.
std::optional<LoadedGraph> load_graph(std::span<const std::uint8_t, 32> hash);

// The value view of the block at the offset: none for blocks without one (entity blocks).
std::optional<layout_types::Any0_> semantic_view(const LoadedGraph& graph, std::uint64_t block_offset);

}  // namespace qel::various
