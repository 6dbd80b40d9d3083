#include "various/pending_services.hpp"

namespace qel::various {

std::expected<layout_types::Any0_, std::string> evaluate_lazy_value(const layout_types::LazyValue_&) {
    return std::unexpected(std::string("lazy values cannot be evaluated yet"));
}

std::optional<LoadedGraph> load_graph(std::span<const std::uint8_t, 32>) { return std::nullopt; }

std::optional<layout_types::Any0_> semantic_view(const LoadedGraph&, std::uint64_t) { return std::nullopt; }

}  // namespace qel::various
