// run: executes an effect, or each effect of an array in order, on the calling thread.
#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/effect_dispatch/run_effect.hpp"

QEL_COMPILED_METHOD(run, b7ccd6b3423b30293645, 6624ee7062d20a34f66a, Any0_, (FXInstance_, data_flow_arg)) {
    return qel::fx::effect_dispatch::run_fx_instance(data_flow_arg);
}

QEL_COMPILED_METHOD(run, b7ccd6b3423b30293645, e9517d50d5daebf092c2, Array_, (Array_, fx_list)) {
    return qel::fx::effect_dispatch::run_fx_array(fx_list);
}
