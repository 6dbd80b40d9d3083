#include "various/pending_services.hpp"

#include <algorithm>

#include "fx/codebase_manager/pipeline_values.hpp"
#include "layout_types/graph1.hpp"
#include "layout_types/graph_store.hpp"
#include "layout_types/pipeline_values.hpp"

namespace qel::various {

std::expected<layout_types::Any0_, std::string> evaluate_lazy_value(const layout_types::LazyValue_& lazy) {
    return fx::codebase_manager::evaluate_lazy_value(lazy);
}

std::optional<LoadedGraph> load_graph(std::span<const std::uint8_t, 32> hash) {
    layout_types::Blake3Hash key;
    std::copy(hash.begin(), hash.end(), key.begin());
    auto graph = layout_types::load_graph(key);
    if (!graph) return std::nullopt;
    return LoadedGraph{graph->to_bytes()};
}

// A reference names its block by an offset from outside: only an atom that starts where the
// stored graph's block walk puts one is read.
std::optional<layout_types::Any0_> semantic_view(const LoadedGraph& graph, std::uint64_t block_offset) {
    namespace lt = layout_types;
    const auto& b = graph.buffer;
    if (block_offset < lt::kFirstBlock || block_offset >= b.size()) return std::nullopt;
    const std::uint8_t code = b[block_offset];
    const bool atom = code == 120 || code == 126 || lt::is_value_block(code);
    if (!atom || !lt::is_atom_start(b.data(), block_offset)) return std::nullopt;
    return lt::GRef{b.data(), block_offset}.semantic_view();
}

}  // namespace qel::various
