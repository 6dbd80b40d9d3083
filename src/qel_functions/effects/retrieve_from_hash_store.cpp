// retrieve_from_hash_store: the description of fetching a value back by its content hash.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

QEL_COMPILED_METHOD(retrieve_from_hash_store, da6c90889417fe5ec8b2, 415c086fb26ad4c059b6, FXInstance_,
                    (QelValueHash_, x)) {
    return fx_instance_of("RetrieveFromHashStore", {{"hash", as_any(x)}});
}
