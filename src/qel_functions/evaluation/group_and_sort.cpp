// group_by and sort_by: a key computed once per element, in the array's order, and the elements
// arranged by it. Groups are found by a linear search with semantic equality; sorting is stable
// in both directions.
#include <algorithm>
#include <utility>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/ordering.hpp"
#include "qel_functions/evaluation/higher_order.hpp"
#include "various/equality.hpp"

namespace qel::qel_functions::evaluation {

using layout_types::Any0_;
using layout_types::Array_;
using layout_types::QelOp_;

namespace {

std::vector<std::pair<Any0_, Any0_>> keyed(const Array_& a, const QelOp_& f, std::string_view message) {
    std::vector<std::pair<Any0_, Any0_>> out;
    auto it = a.into_iter();
    while (auto x = it.next()) out.emplace_back(call_or_panic(f, std::span<const Any0_>(&*x, 1), message), *x);
    return out;
}

}  // namespace

Array_ group_by(const Array_& a, const QelOp_& key_function) {
    struct Group {
        Any0_ key;
        std::vector<Any0_> members;
    };
    std::vector<Group> groups;
    for (auto& [key, x] : keyed(a, key_function, "Error in group_by: key_function failed to evaluate.")) {
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&](const Group& g) { return various::semantic_equal(g.key, key); });
        if (found != groups.end()) found->members.push_back(x);
        else groups.push_back({key, {x}});
    }
    // Each members array is written before the outer array, which then only refers to them.
    std::vector<Any0_> pairs;
    for (const Group& g : groups) {
        const Array_ members = array_of(g.members);
        pairs.push_back(layout_types::to_any0(array_of({g.key, layout_types::to_any0(members)})));
    }
    return array_of(pairs);
}

Array_ sort_by(const Array_& a, const QelOp_& f, bool reverse) {
    auto pairs = keyed(a, f, "In 'sort_by2': Applying the sort function to an item in the Array failed");
    std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& x, const auto& y) {
        const auto order = layout_types::compare_values_rs(x.first, y.first);
        return reverse ? order > 0 : order < 0;
    });
    std::vector<Any0_> elements;
    elements.reserve(pairs.size());
    for (auto& [key, x] : pairs) elements.push_back(x);
    return array_of(elements);
}

}  // namespace qel::qel_functions::evaluation

namespace {
namespace ev = qel::qel_functions::evaluation;
}  // namespace

QEL_COMPILED_METHOD(group_by, da47a1229fc41a78975b, 6a342ebfcad5c5c7e534, Array_, (Array_, data_flow_arg),
                    (QelOp_, key_function)) {
    return ev::group_by(data_flow_arg, key_function);
}
QEL_COMPILED_METHOD(sort_by, f5e95c12f04b5c6decb4, 0194c9737aab4e358a96, Array_, (Array_, data_flow_arg),
                    (QelOp_, sort_by_func), (Bool_, reverse)) {
    return ev::sort_by(data_flow_arg, sort_by_func, reverse.to_native());
}
QEL_COMPILED_METHOD(sort_by, f5e95c12f04b5c6decb4, d285f48ba4255bb92415, Array_, (Array_, data_flow_arg),
                    (QelOp_, sort_by_func)) {
    return ev::sort_by(data_flow_arg, sort_by_func, false);
}
