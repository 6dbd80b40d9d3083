// ends_with: whether the last bytes of a text are the given text.
#include "fx/codebase_manager/compiled_method.hpp"

QEL_COMPILED_METHOD(ends_with, 82af559213864af46f3a, fabf6956c46c4675612a, Bool_, (String_, data_flow_arg), (String_, sub_str)) {
    return qel::layout_types::Bool_::from_native(data_flow_arg.as_str().ends_with(sub_str.as_str()));
}
