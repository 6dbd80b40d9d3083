// db_snapshot: the description of taking a snapshot of a dict database.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

QEL_COMPILED_METHOD(db_snapshot, 9bcd1b0372cd86edc9fe, a88c92e4de909d7fd01a, FXInstance_, (DictDatabase_, db)) {
    return fx_instance_of("DBSnapshot", {{"db", as_any(db)}});
}
