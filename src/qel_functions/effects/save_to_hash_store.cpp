// save_to_hash_store: the description of storing a value under its content hash.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

QEL_COMPILED_METHOD(save_to_hash_store, 7b326e8909d9c990787f, e434e2319ef6abff9854, FXInstance_, (Any0_, x)) {
    return fx_instance_of("SaveToHashStore", {{"value", x}});
}
