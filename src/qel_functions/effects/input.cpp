// input: runs a list of effects against one input value, strictly one after another on the
// calling thread. An element is an effect instance, run as it is, or an operation called with the
// input (never with an earlier effect's result) that must give an effect instance. The result is
// the input followed by each effect's value; an error value from an effect is kept like any other.
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/effect_dispatch/run_effect.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "union_types/qelop_calls.hpp"
#include "various/memory/builders.hpp"

namespace lt = qel::layout_types;

QEL_COMPILED_METHOD(input, 9d3352eabc210fa4829c, 839f6bb50155cf93f3ac, Array_, (Any0_, data_flow_arg),
                    (Array_, fx_array)) {
    // The effects write on the shelf as they run, so the result array is built only at the end.
    std::vector<lt::Any0_> out{data_flow_arg};
    auto it = fx_array.into_iter();
    while (auto element = it.next()) {
        std::optional<lt::FXInstance_> effect = element->as<lt::FXInstance_>();
        if (!effect) {
            auto op = element->to_QelOp();
            if (!op) qel::panic("Expected FXInstance or QelOp in fx_array in 'input' QelOp");
            auto called = qel::union_types::call1(*op, data_flow_arg);
            if (!called) qel::panic_unwrap_err(called.error());
            effect = called->as<lt::FXInstance_>();
            if (!effect) qel::panic("The QelOp in 'input' QelOp must return an FXInstance");
        }
        out.push_back(qel::fx::effect_dispatch::run_fx_instance(*effect));
    }
    return qel::various::memory::array_from_iter(out);
}
