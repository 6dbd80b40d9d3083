// update_db: the description of inserting entries into a dict database, given as a dict, as an
// array of (key, value) pairs, or as one value and its key. "db" is written before "insert".
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;
#include "qel_functions/conversions/to_dict.hpp"
#include "various/memory/builders.hpp"

namespace mem = qel::various::memory;

QEL_COMPILED_METHOD(update_db, a8d41f2c280bd47e5153, dbf23bc74cfa562c28cf, FXInstance_, (Dict_, key_vals),
                    (DictDatabase_, db)) {
    return fx_instance_of("UpdateDB", {{"db", as_any(db)}, {"insert", as_any(key_vals)}});
}

QEL_COMPILED_METHOD(update_db, a8d41f2c280bd47e5153, c2f8faf842209446a790, FXInstance_, (Array_, data_flow_arg),
                    (DictDatabase_, db)) {
    const auto insert = qel::qel_functions::conversions::to_dict(as_any(data_flow_arg));
    return fx_instance_of("UpdateDB", {{"db", as_any(db)}, {"insert", as_any(insert)}});
}

QEL_COMPILED_METHOD(update_db, a8d41f2c280bd47e5153, 104f4460de1f63a7216e, FXInstance_, (Any0_, value),
                    (DictDatabase_, db), (Any0_, key)) {
    const auto insert = mem::DictMut(mem::Shelf::Default).insert(key, value).freeze();
    return fx_instance_of("UpdateDB", {{"db", as_any(db)}, {"insert", as_any(insert)}});
}
