#pragma once
// The handler of FX.EvaluateLazyValue: one lazy value forced on the calling thread.
#include "layout_types/any0.hpp"

namespace qel::fx::lazy_value_interface {

// FX.EvaluateLazyValue(value=LazyValue): what the chain yields for the initial value. An error
// value that a stage produced is the answer itself; only a failure of the evaluation is reported
// as this effect's own error.
layout_types::Any0_ evaluate_lazy_value_handler(const layout_types::Entity_& entity);

}  // namespace qel::fx::lazy_value_interface
