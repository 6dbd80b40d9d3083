#pragma once
// What the pipe operation offers the value classes: two ops composed into one chain, an op
// made a pipeline stage, and a value or a lazy value piped into a collecting op, which runs at
// once.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::evaluation {

namespace lt = layout_types;

// Both handles must be ops; the chain of the left's stages and then the right's.
lt::QelOpChain_ compose_qelop_any0_values(const lt::Any0_& lhs, const lt::Any0_& rhs);
// The op as one pipeline stage, without arguments.
lt::QelOpChain_ prepare_pipeline_stage(const lt::QelOp_& op);

// A lazy value piped into a collecting op: the collecting op's stages appended to the lazy
// value's chain, then forced. The result, or an "EvaluationError" error value
// ("failed to evaluate LazyValue in 'pipe_operator': ...").
lt::Any0_ pipe_lazy_value_into_collecting_op(const lt::LazyValue_& lazy, const lt::CollectingOp_& op);
// Any other value piped into a collecting op: the stages applied to it now; a failure panics.
lt::Any0_ pipe_value_into_collecting_op(const lt::Any0_& value, const lt::CollectingOp_& op);

}  // namespace qel::qel_functions::evaluation
