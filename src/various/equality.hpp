#pragma once
// Semantic equality: whether two values mean the same thing, whatever their layouts. Numbers
// compare across widths, strings across length forms, sets, dicts and entity field lists by
// pairing their members one to one, lazy values after evaluation and graph references through
// their graph. An error value equals nothing, not even itself.
//
// Comparisons can evaluate lazy values (with effects), so the order in which members are tried
// is part of the contract and must not change.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::various {

bool semantic_equal(const layout_types::Any0_& a, const layout_types::Any0_& b);

bool arrays_semantically_equal(const layout_types::Array_& a, const layout_types::Array_& b);
bool sets_semantically_equal(const layout_types::Set_& a, const layout_types::Set_& b);
bool dicts_semantically_equal(const layout_types::Dict_& a, const layout_types::Dict_& b);
bool entities_semantically_equal(const layout_types::Entity_& a, const layout_types::Entity_& b);
bool entity_fields_semantically_equal(const layout_types::Entity_& a, const layout_types::Entity_& b);
bool graph_refs_semantically_equal(const layout_types::GraphRef_& a, const layout_types::GraphRef_& b);
bool graph_ref_to_value_semantically_equal(const layout_types::GraphRef_& ref, const layout_types::Any0_& value);

// Perfect matching of two equally long lists by augmenting paths.
namespace unordered_values_match {

inline constexpr std::size_t kUnpaired = static_cast<std::size_t>(-1);

// Tries to place left element `i`: for each right element j in order that is not yet visited
// and that `fit(i, j)` accepts, marks j visited and takes it if it is free or if its current
// partner can be placed elsewhere. `paired_with[j]` is the left partner of right element j.
// Walks the augmenting path with an explicit stack (a long path must not exhaust the thread's
// stack) but tries the candidates in exactly the order of the recursive search.
template <class Fit>
bool augment(std::size_t i, std::size_t n, std::vector<std::uint8_t>& visited,
             std::vector<std::size_t>& paired_with, Fit&& fit) {
    struct Frame {
        std::size_t left;
        std::size_t next_right;
        std::size_t entered_through;  // the right element whose partner this frame re-places
    };
    std::vector<Frame> path{{i, 0, kUnpaired}};
    while (!path.empty()) {
        std::size_t k = path.size() - 1;
        bool descended = false;
        while (path[k].next_right < n) {
            std::size_t j = path[k].next_right++;
            if (visited[j] || !fit(path[k].left, j)) continue;
            visited[j] = 1;
            if (paired_with[j] == kUnpaired) {
                // Success: every frame on the path takes the right element it tried.
                paired_with[j] = path[k].left;
                for (std::size_t f = k; f > 0; --f) paired_with[path[f].entered_through] = path[f - 1].left;
                return true;
            }
            path.push_back({paired_with[j], 0, j});
            descended = true;
            break;
        }
        if (!descended) path.pop_back();  // this frame failed; its parent tries its next candidate
    }
    return false;
}

// Whether every left element can be paired with its own right element; stops at the first left
// element that cannot be placed. `fit(i, j)` is called only for the pairs the search reaches.
template <class Fit>
bool perfect_match(std::size_t n, Fit&& fit) {
    std::vector<std::size_t> paired_with(n, kUnpaired);
    std::vector<std::uint8_t> visited(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::fill(visited.begin(), visited.end(), std::uint8_t{0});
        if (!augment(i, n, visited, paired_with, fit)) return false;
    }
    return true;
}

}  // namespace unordered_values_match

}  // namespace qel::various
