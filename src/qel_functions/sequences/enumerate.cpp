// enumerate: every element with its index, as [index, element]: a UInt64 from 0, or an Int64
// from a given start (wrapping past the largest Int64).
#include <cstdint>
#include <utility>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "various/memory/builders.hpp"

namespace {

namespace mem = qel::various::memory;
using qel::layout_types::Any0_;

template <class Index>
qel::layout_types::Array_ numbered(const qel::layout_types::Array_& v, Index start) {
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    qel::layout_types::ArrayIterator it = v.into_iter();
    std::uint64_t position = 0;
    while (auto e = it.next()) {
        const auto index = static_cast<Index>(static_cast<std::uint64_t>(start) + position++);
        builder = std::move(builder).append(std::pair<Index, Any0_>{index, *e});
    }
    return std::move(builder).freeze();
}

}  // namespace

QEL_COMPILED_METHOD(enumerate, e2781fff3fd1099aa397, 8f4882ac0e5d163c961b, Array_, (Array_, data_flow_arg)) {
    return numbered<std::uint64_t>(data_flow_arg, 0);
}
QEL_COMPILED_METHOD(enumerate, e2781fff3fd1099aa397, d3efff3ed8a25f580b19, Array_, (Array_, data_flow_arg), (Int_, start)) {
    return numbered<std::int64_t>(data_flow_arg, qel::qel_functions::signed_64(start));
}
