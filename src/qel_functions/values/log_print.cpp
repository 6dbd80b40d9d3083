// log_print: the value, after its debug text is shown on standard output.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/values/standard_streams.hpp"

QEL_COMPILED_METHOD(log_print, 69836aba6aaa07c9b70a, 752dc9b67ab3bd6d654f, Any0_, (Any0_, x)) {
    qel::qel_functions::values::write_to_stdout("🪵: " + qel::layout_types::debug_form(x) + "\n");
    return x;
}
