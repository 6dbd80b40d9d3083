// repr_: the repr text of a value, with a one-line form of arrays and sets that forces only the
// outer level onto one line.
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"

namespace {

using namespace qel::layout_types;
namespace mem = qel::various::memory;

template <class It>
String_ one_line(It it, std::string_view open, std::string_view close) {
    mem::StringMut_ out = mem::StringMut(mem::Shelf::Default).push(open);
    bool first = true;
    while (auto element = it.next()) {
        if (!first) out = std::move(out).push(", ");
        first = false;
        out = std::move(out).push(element->repr());
    }
    return std::move(out).push(close).freeze();
}

}  // namespace

QEL_COMPILED_METHOD(repr_, 8e5850069546fddb11cf, a0c4eb8f1fa22a832cd5, String_, (Any0_, x)) {
    return qel::union_types::to_String(x.repr());
}

QEL_COMPILED_METHOD(repr_, 8e5850069546fddb11cf, 9b31d6e4274e9a566b41, String_, (Array_, v),
                    (Bool_, force_single_line)) {
    if (!force_single_line.to_native()) return qel::union_types::to_String(v.repr());
    return one_line(v.into_iter(), "[", "]");
}

QEL_COMPILED_METHOD(repr_, 8e5850069546fddb11cf, b6f1c72867fd973716b4, String_, (Set_, v),
                    (Bool_, force_single_line)) {
    if (!force_single_line.to_native()) {
        const Any0_ a = to_any0(v);
        if (auto s1 = a.as<Set1_>()) return qel::union_types::to_String(s1->pretty_print(0, false).first);
        return qel::union_types::to_String(a.as<Set2_>()->pretty_print(0, false).first);
    }
    return one_line(set_elements(v), "{", "}");
}
