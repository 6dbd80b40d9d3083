// length: the elements of an array (UInt64) or a set (Int64), the code points of a text or the
// bytes of a byte string (UInt64).
#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/operation_arguments.hpp"

using namespace qel::layout_types;

QEL_COMPILED_METHOD(length, f796fd5efcb8efe7fd1c, 39bcdf703d16efbdfda7, Int_, (Array_, data_flow_arg)) {
    return *uint64_value(data_flow_arg.length()).to_Int();
}
QEL_COMPILED_METHOD(length, f796fd5efcb8efe7fd1c, e800d75dd4cdfc2e908f, Int_, (Set_, x)) {
    std::int64_t n = 0;
    IteratorArray1 it = set_elements(x);
    while (it.next()) ++n;
    return *int64_value(n).to_Int();
}
QEL_COMPILED_METHOD(length, f796fd5efcb8efe7fd1c, ad129cbf26f98dfd7213, Int_, (String_, data_flow_arg)) {
    return *uint64_value(qel::qel_functions::code_point_count(data_flow_arg.as_str())).to_Int();
}
QEL_COMPILED_METHOD(length, f796fd5efcb8efe7fd1c, c8cc2c53b0d2e24bf669, Int_, (Bytes_, data_flow_arg)) {
    return *uint64_value(data_flow_arg.data_as_bytes().size()).to_Int();
}
