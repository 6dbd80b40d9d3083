// pairwise: every two neighbouring elements as a two-element array, in order.
#include <optional>
#include <utility>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

QEL_COMPILED_METHOD(pairwise, 3d1cd0fc6337d19a5ffb, 0205aa6a559aca2d636a, Array_, (Array_, data_flow_arg)) {
    namespace mem = qel::various::memory;
    using qel::layout_types::Any0_;
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    qel::layout_types::ArrayIterator it = data_flow_arg.into_iter();
    std::optional<Any0_> previous = it.next();
    while (auto e = it.next()) {
        builder = std::move(builder).append(std::pair<Any0_, Any0_>{*previous, *e});
        previous = e;
    }
    return std::move(builder).freeze();
}
