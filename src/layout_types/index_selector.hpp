#pragma once
// The columns one index covers: one column (`Single`) or an ordered combination (`Combined`).
// Multi-index tables and entity tables both declare their indexes with it.
#include <string>
#include <vector>

namespace qel::layout_types {

struct IndexSelector {
    enum class Kind { Single, Combined };
    Kind kind = Kind::Single;
    std::vector<std::string> names;  // one for Single

    static IndexSelector single(std::string name) { return {Kind::Single, {std::move(name)}}; }
    static IndexSelector combined(std::vector<std::string> names) { return {Kind::Combined, std::move(names)}; }
    bool is_single() const noexcept { return kind == Kind::Single; }
    bool operator==(const IndexSelector&) const = default;
};

// Single("a") or Combined(["a", "b"]), each name a debug string literal.
std::string selector_debug_text(const IndexSelector& selector);

}  // namespace qel::layout_types
