// value_from_underlying_bytes: the value whose encoding a byte string holds.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/values/serialized_value.hpp"

QEL_COMPILED_METHOD(value_from_underlying_bytes, 4e5646fbc0ef9ffb5681, 9b5c692dac477764dedc, Any0_,
                    (Bytes_, underlying_bytes)) {
    return qel::qel_functions::values::value_from_serialized_bytes(underlying_bytes.data_as_bytes());
}
