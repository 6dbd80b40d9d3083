// FX.Log: the description of logging an entity, optionally at a level. The level is checked here,
// so a bad one stops the caller before anything is described, and is then stored exactly as
// given: the log effect reads it again when it runs.
#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/log_store/log_level_value.hpp"
#include "kit/panic.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::as_any;
using qel::qel_functions::effects::fx_instance_of;

QEL_COMPILED_METHOD(log, 9b2b9b7c250f9c7c47c1, e4a146ee4357dab21d1b, FXInstance_, (Entity_, x), (Any0_, level)) {
    if (!qel::fx::log_store::parse_log_level_value(level))
        qel::panic("Invalid log level: " + level.repr() +
                   ". Valid levels: 'trace', 'debug', 'info', 'warn', 'error', or a finite number between 0 and 5");
    return fx_instance_of("Log", {{"content", as_any(x)}, {"level", level}});
}

QEL_COMPILED_METHOD(log, 9b2b9b7c250f9c7c47c1, fcb48f0cbd3637134db7, FXInstance_, (Entity_, x)) {
    return fx_instance_of("Log", {{"content", as_any(x)}});
}
