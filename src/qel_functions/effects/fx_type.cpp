// fx_type: the effect type of an effect instance or of a refined effect type. Only those two have
// one; an effect type itself is refused like any other value.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"

namespace lt = qel::layout_types;

QEL_COMPILED_METHOD(fx_type, 3b414224f51d48579107, 6729da27f0c07dca12d7, FXType_, (FXInstance_, fx)) {
    return fx.fx_type();
}

QEL_COMPILED_METHOD(fx_type, 3b414224f51d48579107, a74731b54faa5a2ebd07, FXType_, (RefinedFXType_, fx)) {
    return fx.fx_type();
}

QEL_COMPILED_METHOD(fx_type, 3b414224f51d48579107, 07b93b9f0d4d576aa9ce, FXType_, (Any0_, data_flow_arg)) {
    if (auto fx = data_flow_arg.as<lt::FXInstance_>()) return fx->fx_type();
    if (auto refined = data_flow_arg.as<lt::RefinedFXType_>()) return refined->fx_type();
    qel::panic("called 'fx_type' QelOp on something that is not an FX instance. Got a " + lt::debug_form(data_flow_arg));
}
