// decode_value_bytes: the value whose encoding a byte string holds (the piped form of
// value_from_underlying_bytes).
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/values/serialized_value.hpp"

QEL_COMPILED_METHOD(decode_value_bytes, f7d77afdb3d766bed564, 78e2b0e56584584457d4, Any0_, (Bytes_, data_flow_arg)) {
    return qel::qel_functions::values::value_from_serialized_bytes(data_flow_arg.data_as_bytes());
}
