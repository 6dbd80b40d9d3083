#include "various/pending_services.hpp"

#include <algorithm>

#include "layout_types/graph1.hpp"
#include "layout_types/graph_store.hpp"
#include "layout_types/pipeline_values.hpp"

namespace qel::various {

// A lazy value is an initial value followed by a chain; anything else is refused before its
// bytes are read further. Without terms the initial value is the result; running a term needs
// the op calls, which are not available yet.
std::expected<layout_types::Any0_, std::string> evaluate_lazy_value(const layout_types::LazyValue_& lazy) {
    auto parts = layout_types::lazy_value_parts(lazy);
    if (!parts) return std::unexpected(std::move(parts.error()));
    if (!layout_types::qelop_chain_nth(parts->second, 0)) return parts->first;
    return std::unexpected(std::string("not yet implemented: applying a QelOpChain"));
}

std::optional<LoadedGraph> load_graph(std::span<const std::uint8_t, 32> hash) {
    layout_types::Blake3Hash key;
    std::copy(hash.begin(), hash.end(), key.begin());
    auto graph = layout_types::load_graph(key);
    if (!graph) return std::nullopt;
    return LoadedGraph{layout_types::Any0_::from(*graph).to_bytes()};
}

// A reference names its block by an offset from outside: only an atom that lies wholly inside
// the stored graph is read.
std::optional<layout_types::Any0_> semantic_view(const LoadedGraph& graph, std::uint64_t block_offset) {
    namespace lt = layout_types;
    const auto& b = graph.buffer;
    if (block_offset < lt::kFirstBlock || block_offset >= b.size()) return std::nullopt;
    const std::uint8_t code = b[block_offset];
    const bool atom = code == 120 || code == 126 || lt::is_value_block(code);
    if (!atom || lt::block_size(b.data(), block_offset) > b.size() - block_offset) return std::nullopt;
    return lt::GRef{b.data(), block_offset}.semantic_view();
}

}  // namespace qel::various
