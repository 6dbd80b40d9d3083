#include "fx/effect_dispatch/run_effect.hpp"

#include <vector>

#include "fx/effect_dispatch/fx_handler_table.hpp"
#include "fx/effect_dispatch/run_trace.hpp"
#include "fx/fx_modules/try_run_fx_module.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::effect_dispatch {

using layout_types::Any0_;

Any0_ run_fx_instance(const layout_types::FXInstance_& instance) {
    trace_fx_run(instance);
    const layout_types::FXType_ type = instance.fx_type();
    if (auto result = run_builtin_fx_handler(type.token(), instance)) return *result;
    return fx_modules::try_run_fx_module(instance.entity_type(), instance);
}

layout_types::Array_ run_fx_array(const layout_types::Array_& list) {
    // The results are gathered first and the array built last: an open builder on the shelf must
    // not have the handlers' own values written into its growing space.
    std::vector<Any0_> results;
    auto it = list.into_iter();
    while (auto element = it.next()) {
        auto fx = element->as<layout_types::FXInstance_>();
        if (!fx) qel::panic("not yet implemented: only FXInstance allowed in Array passed to 'run' / 'run_'");
        results.push_back(run_fx_instance(*fx));
    }
    return various::memory::array_from_iter(results);
}

}  // namespace qel::fx::effect_dispatch
