// skip: everything after the first n units, or for a negative n everything but the last -n.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "qel_functions/sequences/positional_cuts.hpp"

namespace seq = qel::qel_functions::sequences;
using qel::qel_functions::signed_64;

QEL_COMPILED_METHOD(skip, 73c7ccfdb2af603b4f90, 7d151003e88313e7a2b6, Array_, (Array_, data_flow_arg), (Int_, n)) {
    const auto [from, to] = seq::skip_range(signed_64(n));
    return seq::cut(data_flow_arg, from, to);
}
QEL_COMPILED_METHOD(skip, 73c7ccfdb2af603b4f90, d80848c0427eb4c9749a, Bytes_, (Bytes_, x), (Int_, n)) {
    const auto [from, to] = seq::skip_range(signed_64(n));
    return seq::cut(x, from, to);
}
QEL_COMPILED_METHOD(skip, 73c7ccfdb2af603b4f90, e543cfe28e4ddd534a09, String_, (String_, data_flow_arg), (Int_, n)) {
    const auto [from, to] = seq::skip_range(signed_64(n));
    return seq::cut(data_flow_arg, from, to);
}
