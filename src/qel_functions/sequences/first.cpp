// first: the first element of an array or the first code point of a text; an empty input fails
// the call as `nth` at 0 does.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/sequences/nth.hpp"

namespace seq = qel::qel_functions::sequences;

QEL_COMPILED_METHOD(first, 05f9b2037381e6fd82ae, 6b74f8121fdb7726c75b, Any0_, (Array_, data_flow_arg)) {
    return seq::nth(data_flow_arg, 0);
}
QEL_COMPILED_METHOD(first, 05f9b2037381e6fd82ae, 486ac3c784ac0f18a343, String_, (String_, data_flow_arg)) {
    return seq::nth(data_flow_arg, 0);
}
