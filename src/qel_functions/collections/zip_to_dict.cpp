// zip_to_dict: a dict pairing each key with the value at its position. Keys are not compared:
// equal keys give several pairs, in the order of the arrays.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

namespace mem = qel::various::memory;

QEL_COMPILED_METHOD(zip_to_dict, 53f61fbab4ab6459bd6e, 27e280d16fc044f6ba70, Dict_, (Array_, values), (Array_, keys)) {
    auto builder = mem::DictMut(mem::Shelf::Default);
    qel::layout_types::ArrayIterator k = keys.into_iter(), v = values.into_iter();
    while (auto key = k.next()) {
        auto value = v.next();
        if (!value) qel::panic("Not enough values for keys");
        builder = std::move(builder).insert(*key, *value);
    }
    if (v.next()) qel::panic("More values than keys");
    return std::move(builder).freeze();
}
