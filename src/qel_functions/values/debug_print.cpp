// debug_print: the piped value, after its debug text is shown on standard error.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/values/standard_streams.hpp"

QEL_COMPILED_METHOD(debug_print, 871238d9b56ec8f07690, 6607e0fc55929e8f31a3, Any0_, (Any0_, data_flow_arg)) {
    qel::qel_functions::values::write_to_stderr("👀👉" + qel::layout_types::debug_form(data_flow_arg) + "👈👀\n");
    return data_flow_arg;
}
