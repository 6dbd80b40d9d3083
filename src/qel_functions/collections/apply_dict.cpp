// apply_dict: a dict used as a function, the piped value looked up as a key by walking the pairs
// in stored order (every form alike, a hashed dict included: the first equal key wins).
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "qel_functions/collections/dict_walk_lookup.hpp"

QEL_COMPILED_METHOD(apply_dict, 62077caf69141fd2ce17, b71c2d2c733ad14c61b3, Any0_, (Any0_, data_flow_arg), (Dict_, f)) {
    if (auto v = qel::qel_functions::collections::first_value_for_key(f, data_flow_arg)) return *v;
    qel::panic("key not found in using 'apply' on a Dict. key: " + qel::layout_types::debug_form(data_flow_arg));
}
QEL_COMPILED_METHOD(apply_dict, 62077caf69141fd2ce17, e1fb69d56dd52c665df2, Any0_, (Any0_, data_flow_arg), (Dict_, f),
                    (Any0_, default_)) {
    return qel::qel_functions::collections::first_value_for_key(f, data_flow_arg).value_or(default_);
}
