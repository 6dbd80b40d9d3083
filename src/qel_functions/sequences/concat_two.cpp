// concat_two: two strings, two arrays or two byte strings joined, left first.
#include "qel_functions/sequences/concat_two.hpp"

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

namespace qel::qel_functions::sequences {

namespace mem = various::memory;

layout_types::String_ concat_two(const layout_types::String_& lhs, const layout_types::String_& rhs) {
    return mem::StringMut(mem::Shelf::Default).push(lhs.as_str()).push(rhs.as_str()).freeze();
}

layout_types::Array_ concat_two(const layout_types::Array_& lhs, const layout_types::Array_& rhs) {
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    for (const layout_types::Array_* a : {&lhs, &rhs}) {
        layout_types::ArrayIterator it = a->into_iter();
        while (auto e = it.next()) builder = std::move(builder).append(*e);
    }
    return std::move(builder).freeze();
}

layout_types::Bytes_ concat_two(const layout_types::Bytes_& lhs, const layout_types::Bytes_& rhs) {
    return mem::BytesMut(mem::Shelf::Default).push(lhs.data_as_bytes()).push(rhs.data_as_bytes()).freeze();
}

}  // namespace qel::qel_functions::sequences

namespace seq = qel::qel_functions::sequences;

QEL_COMPILED_METHOD(concat_two, 497f1e3c32897d2b3a5d, 07b65d33b705053203bf, String_, (String_, lhs), (String_, rhs)) {
    return seq::concat_two(lhs, rhs);
}
QEL_COMPILED_METHOD(concat_two, 497f1e3c32897d2b3a5d, 68e81184e5ceb9355979, Array_, (Array_, data_flow_arg),
                    (Array_, vec_to_concat)) {
    return seq::concat_two(data_flow_arg, vec_to_concat);
}
QEL_COMPILED_METHOD(concat_two, 497f1e3c32897d2b3a5d, 8d3ca2bb535a9fcfcd59, Bytes_, (Bytes_, lhs), (Bytes_, rhs)) {
    return seq::concat_two(lhs, rhs);
}
