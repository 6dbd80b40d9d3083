#pragma once
// Native data as a value on this thread's shelf, returned as its universal handle: text as a
// string in its smallest layout; pairs, triples and vectors as an Array1 or Array2 of their
// members (never a fixed-stride or indexed array, never a byte string).
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "various/memory/builders.hpp"

namespace qel::various::memory {

layout_types::Any0_ to_Any0(std::string_view text);

template <class T>
layout_types::Any0_ to_Any0(const std::vector<T>& elements) {
    ArrayMut_ b = ArrayMut(Shelf::Default);
    for (const auto& e : elements) b = std::move(b).append(e);
    return layout_types::to_any0(std::move(b).freeze());
}

template <class... Ts>
layout_types::Any0_ to_Any0(const std::tuple<Ts...>& members) {
    ArrayMut_ b = ArrayMut(Shelf::Default);
    std::apply([&](const auto&... m) { ((b = std::move(b).append(m)), ...); }, members);
    return layout_types::to_any0(std::move(b).freeze());
}

template <class A, class B>
layout_types::Any0_ to_Any0(const std::pair<A, B>& members) {
    return to_Any0(std::tuple<const A&, const B&>(members.first, members.second));
}

}  // namespace qel::various::memory
