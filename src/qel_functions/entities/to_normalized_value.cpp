// to_normalized_value: not written yet; says so and passes the value on.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/values/standard_streams.hpp"

QEL_COMPILED_METHOD(to_normalized_value, 4f75800e49b900b1c194, d2e024b919d44b4afc08, EntityUnidentifiedFields_,
                    (EntityUnidentifiedFields_, x)) {
    qel::qel_functions::values::write_to_stdout("⚠️ todo: implement 'to_normalized_value'\n");
    return x;
}
