// count: the elements of an array or a set (Int64), or the array elements of a given type.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/types/is_a.hpp"

using namespace qel::layout_types;

QEL_COMPILED_METHOD(count, 6841aeea965e8e4324b5, 11943d746725c50b9ff6, Int_, (Array_, data_flow_arg)) {
    std::int64_t n = 0;
    ArrayIterator it = data_flow_arg.into_iter();
    while (it.next()) ++n;
    return *int64_value(n).to_Int();
}
QEL_COMPILED_METHOD(count, 6841aeea965e8e4324b5, 259541c4230e599bc824, Int_, (Set_, data_flow_arg)) {
    std::int64_t n = 0;
    IteratorArray1 it = set_elements(data_flow_arg);
    while (it.next()) ++n;
    return *int64_value(n).to_Int();
}
QEL_COMPILED_METHOD(count, 6841aeea965e8e4324b5, 90e858bb88b566559468, Int_, (Array_, data_flow_arg), (Type_, tp)) {
    const Any0_ type = to_any0(tp);
    std::int64_t n = 0;
    ArrayIterator it = data_flow_arg.into_iter();
    while (auto e = it.next())
        if (qel::qel_functions::types::is_a(*e, type)) ++n;
    return *int64_value(n).to_Int();
}
