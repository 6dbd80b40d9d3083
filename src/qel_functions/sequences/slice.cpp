// slice: the units from lo up to, not including, hi, positions as in the interpreter's slices.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/sequences/positional_cuts.hpp"

namespace seq = qel::qel_functions::sequences;
using qel::qel_functions::signed_64;

QEL_COMPILED_METHOD(slice, 9c6e7da31a48a2604895, 4bfb4531323d9c80fb05, Array_, (Array_, data_flow_arg), (Int_, lo),
                    (Int_, hi)) {
    return seq::cut(data_flow_arg, signed_64(lo), signed_64(hi));
}
QEL_COMPILED_METHOD(slice, 9c6e7da31a48a2604895, 3646e2d056f251b185a0, Bytes_, (Bytes_, data_flow_arg), (Int_, lo),
                    (Int_, hi)) {
    return seq::cut(data_flow_arg, signed_64(lo), signed_64(hi));
}
QEL_COMPILED_METHOD(slice, 9c6e7da31a48a2604895, 43f5c7bf0b8402383c8a, String_, (String_, data_flow_arg), (Int_, lo),
                    (Int_, hi)) {
    return seq::cut(data_flow_arg, signed_64(lo), signed_64(hi));
}
