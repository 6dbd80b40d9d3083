// get_or_default: the value of the first pair whose key equals the given one, else the default.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/collections/dict_walk_lookup.hpp"

QEL_COMPILED_METHOD(get_or_default, 40c638bc62b2d373d5bf, 9dbbc69a172d4dc46dc2, Any0_, (Dict_, data_flow_arg), (Any0_, key),
                    (Any0_, default_)) {
    return qel::qel_functions::collections::first_value_for_key(data_flow_arg, key).value_or(default_);
}
