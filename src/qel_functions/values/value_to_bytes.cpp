// value_to_bytes: the complete encoding of a value, header included, as a byte string.
#include "fx/codebase_manager/compiled_method.hpp"
#include "union_types/type_bytes.hpp"

QEL_COMPILED_METHOD(value_to_bytes, 9de653e2ea63165ce5ee, 1c61629658248fe93646, Bytes_, (Any0_, value)) {
    return qel::union_types::to_Bytes(value.to_bytes());
}
