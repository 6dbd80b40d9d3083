// encoded_bytes: the complete encoding of a value, header included, as a byte string.
#include "fx/codebase_manager/compiled_method.hpp"
#include "union_types/type_bytes.hpp"

QEL_COMPILED_METHOD(encoded_bytes, d497d5120c8d359da34c, 7e6a89f4cb8e29b6098f, Bytes_, (Any0_, x)) {
    return qel::union_types::to_Bytes(x.to_bytes());
}
