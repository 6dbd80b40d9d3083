// publish: the description of publishing a value to a target entity.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/effects/fx_construction.hpp"

using qel::qel_functions::effects::fx_instance_of;
using qel::qel_functions::effects::as_any;

QEL_COMPILED_METHOD(publish, 5b08c2231d051a7e8060, f1821637fcdb07e6e785, FXInstance_, (Any0_, content),
                    (EntityUid_, target)) {
    return fx_instance_of("Publish", {{"content", content}, {"target", as_any(target)}});
}
