// latest_tt_graph_database_state: the description of asking a graph database for its newest state.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

QEL_COMPILED_METHOD(latest_tt_graph_database_state, 1adee5295cfdff94cd37, d556768d27b0feac609e, FXInstance_,
                    (RODezivDatabase_, db)) {
    return fx_instance_of("LatestRODezivDatabaseState", {{"db", as_any(db)}});
}
