// starts_with: whether the first bytes of a text are the given text (a prefix may end inside a
// character, as long as the bytes agree).
#include "fx/codebase_manager/compiled_method.hpp"

QEL_COMPILED_METHOD(starts_with, 0f0a99aac40db1ac89a5, 0a1948afea724c44a0cf, Bool_, (String_, data_flow_arg), (String_, sub_str)) {
    return qel::layout_types::Bool_::from_native(data_flow_arg.as_str().starts_with(sub_str.as_str()));
}
