// tt_graph_history: the description of reading a graph database's history, of one entity or of the
// whole database. A database state names its database; its transaction is not carried over, so
// a state and its database describe the same history.
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

namespace {

qel::layout_types::Any0_ database_of(const qel::layout_types::RODezivDatabaseState_& state) {
    qel::layout_types::RODezivDatabase_ db;
    db.bytes[0] = 81;
    db.bytes[1] = 10;
    std::memcpy(db.bytes.data() + 2, state.bytes.data() + 2, 10);
    return as_any(db);
}

}  // namespace

QEL_COMPILED_METHOD(tt_graph_history, 1c72386b83a8f82225fd, f76e81f53f60e09fc8d0, FXInstance_, (RODezivDatabase_, db),
                    (Entity_, entity)) {
    return fx_instance_of("RODezivEntityHistory", {{"db", as_any(db)}, {"entity", as_any(entity)}});
}

QEL_COMPILED_METHOD(tt_graph_history, 1c72386b83a8f82225fd, 18b29be5ed00606f8033, FXInstance_,
                    (RODezivDatabaseState_, state), (Entity_, entity)) {
    return fx_instance_of("RODezivEntityHistory", {{"db", database_of(state)}, {"entity", as_any(entity)}});
}

QEL_COMPILED_METHOD(tt_graph_history, 1c72386b83a8f82225fd, e5bfeb9aa7de30df72c7, FXInstance_, (RODezivDatabase_, db)) {
    return fx_instance_of("RODezivHistory", {{"db", as_any(db)}});
}

QEL_COMPILED_METHOD(tt_graph_history, 1c72386b83a8f82225fd, fa6bd907c629f39dab59, FXInstance_,
                    (RODezivDatabaseState_, state)) {
    return fx_instance_of("RODezivHistory", {{"db", database_of(state)}});
}
