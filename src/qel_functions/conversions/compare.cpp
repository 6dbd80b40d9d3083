// compare: the order of two values as -1, 0 or 1 (numbers by value across integer and float
// layouts); values without an order fail with the sort order's text.
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/inline_number.hpp"
#include "layout_types/ordering.hpp"

QEL_COMPILED_METHOD(compare, 93808f21072391b8b28e, 16e7654ae4e3a4398730, Int8_, (Any0_, data_flow_arg), (Any0_, rhs)) {
    const auto order = qel::layout_types::compare_values_rs(data_flow_arg, rhs);
    const std::int8_t r = order < 0 ? -1 : order > 0 ? 1 : 0;
    return *qel::layout_types::inline_number<std::int8_t>(9, r).as<qel::layout_types::Int8_>();
}
