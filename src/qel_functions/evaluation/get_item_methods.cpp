// get_item: the square-bracket operator of evaluated code, by the kinds of its two operands:
// element at an index, a dict lookup, or a slice.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/evaluation/get_item.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/sequences/nth.hpp"

namespace {
namespace ev = qel::qel_functions::evaluation;
namespace seq = qel::qel_functions::sequences;
using qel::qel_functions::signed_64;
}  // namespace

QEL_COMPILED_METHOD(get_item, 4522aff6b17f8ad3d2d9, cc0abdd18d3bd1761c2b, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    auto item = ev::get_item(lhs, rhs);
    // An index outside a text or byte string stops the call, as the element access does.
    if (!item) qel::panic(item.error());
    return *item;
}
QEL_COMPILED_METHOD(get_item, 4522aff6b17f8ad3d2d9, 4dd77d06548a81231c66, Any0_, (Array_, data_flow_arg), (Int_, n)) {
    return seq::nth(data_flow_arg, signed_64(n));
}
QEL_COMPILED_METHOD(get_item, 4522aff6b17f8ad3d2d9, 932b2abf6aa81e59bbed, String_, (String_, s), (Int_, n)) {
    return seq::nth(s, signed_64(n));
}
QEL_COMPILED_METHOD(get_item, 4522aff6b17f8ad3d2d9, c959c90ebbd64030a8a5, BytesShort_, (Bytes_, s), (Int_, n)) {
    return seq::nth(s, signed_64(n));
}
QEL_COMPILED_METHOD(get_item, 4522aff6b17f8ad3d2d9, 00bc68eb64477de7f4f8, Any0_, (Dict_, data_flow_arg), (Any0_, key)) {
    return ev::dict_get_item(data_flow_arg, key);
}
QEL_COMPILED_METHOD(get_item, 4522aff6b17f8ad3d2d9, ae5efb1f532a9dd47816, RefinedEntityType_, (EntityType_, et),
                    (Any0_, sub_type)) {
    (void)et;
    (void)sub_type;
    qel::panic("not yet implemented");
}
