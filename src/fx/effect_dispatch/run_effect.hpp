#pragma once
// `run`: the one road by which an effect is executed. An FX instance goes, by the five-byte token
// of its type, to the built-in handler of that type (the generated table), or else to the FX
// module that declares it; whatever the handler returns (a value, a `Success` entity, an error
// value) is the result, unchanged. A panic in a handler unwinds through `run` to its caller.
#include "layout_types/any0.hpp"

namespace qel::fx::effect_dispatch {

// Runs one effect on the calling thread; its values are written on this thread's shelf.
layout_types::Any0_ run_fx_instance(const layout_types::FXInstance_& instance);

// Runs every element in order and returns the array of their results (an element's error value
// takes its place and the rest still run). An element that is no FX instance panics "not yet
// implemented: only FXInstance allowed in Array passed to 'run' / 'run_'", after the elements
// before it have run.
layout_types::Array_ run_fx_array(const layout_types::Array_& list);

}  // namespace qel::fx::effect_dispatch
