// intersperse: the separator between every two neighbouring elements.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

QEL_COMPILED_METHOD(intersperse, 4c75644a7527e6065183, b88d4426e2d373dd3fa3, Array_, (Array_, data_flow_arg), (Any0_, separator)) {
    namespace mem = qel::various::memory;
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    qel::layout_types::ArrayIterator it = data_flow_arg.into_iter();
    bool first = true;
    while (auto e = it.next()) {
        if (!first) builder = std::move(builder).append(separator);
        builder = std::move(builder).append(*e);
        first = false;
    }
    return std::move(builder).freeze();
}
