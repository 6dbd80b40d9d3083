// dict3_locate_key: where a key stands in a stored hashed dict, as offsets a patch can use.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/dict3_changes/dict3_changes.hpp"

QEL_COMPILED_METHOD(dict3_locate_key, 6bc8b1cdcad7f305e22f, 30ce32b81db2093776b3, Any0_, (Dict3_, d), (Any0_, key)) {
    return qel::qel_functions::dict3_changes::dict3_locate_key(d, key);
}
