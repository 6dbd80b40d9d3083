#include "qel_functions/conversions/to_dict.hpp"

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::conversions {

using namespace layout_types;
namespace mem = various::memory;

Dict_ to_dict(const Any0_& value) {
    if (auto d = value.narrow<Dict_>()) return *d;
    auto pairs = value.narrow<Array_>();
    if (!pairs) qel::panic("Could not convert Any to Dict: " + debug_form(value));
    mem::DictMut_ b = mem::DictMut(mem::Shelf::Default);
    ArrayIterator it = pairs->into_iter();
    while (auto element = it.next()) {
        auto pair = element->narrow<Array_>();
        if (!pair) qel::panic("Expected an array of pairs in 'to_dict' qelop");
        ArrayIterator items = pair->into_iter();
        auto key = items.next();
        auto val = key ? items.next() : std::nullopt;
        if (!val) qel::panic("Expected an array of pairs in 'to_dict' qelop");
        if (items.next())
            qel::panic("Expected an array of pairs in 'to_dict' qelop: the pair array contained more than two elements");
        b = std::move(b).insert(*key, *val);
    }
    return std::move(b).freeze();
}

}  // namespace qel::qel_functions::conversions
