// take: the first n units, or for a negative n the last -n, in input order.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/bytes/slice_bytes.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/sequences/positional_cuts.hpp"

namespace seq = qel::qel_functions::sequences;
using qel::qel_functions::signed_64;

QEL_COMPILED_METHOD(take, 4d21489bdad01a95a6d3, 6451d52fdb9911169650, Array_, (Array_, data_flow_arg), (Int_, n)) {
    const auto [from, to] = seq::take_range(signed_64(n));
    return seq::cut(data_flow_arg, from, to);
}
QEL_COMPILED_METHOD(take, 4d21489bdad01a95a6d3, 569cbbcd3ad7d100eabe, Bytes_, (Bytes_, data_flow_arg), (Int_, n)) {
    const auto [from, to] = seq::take_range(signed_64(n));
    return seq::cut(data_flow_arg, from, to);
}
// A short byte string stays short: what it keeps is never longer than it was.
QEL_COMPILED_METHOD(take, 4d21489bdad01a95a6d3, ea297975393f5828f00e, BytesShort_, (BytesShort_, data_flow_arg),
                    (Int_, n)) {
    const auto [from, to] = seq::take_range(signed_64(n));
    const auto all = qel::layout_types::Any0_::from(data_flow_arg).narrow<qel::layout_types::Bytes_>()->data_as_bytes();
    return qel::qel_functions::bytes_short(qel::qel_functions::bytes::slice_bytes(all, from, to));
}
QEL_COMPILED_METHOD(take, 4d21489bdad01a95a6d3, d6098bea6ae5bb14a6bc, String_, (String_, data_flow_arg), (Int_, n)) {
    const auto [from, to] = seq::take_range(signed_64(n));
    return seq::cut(data_flow_arg, from, to);
}
