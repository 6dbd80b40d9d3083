#pragma once
// The pipe `|` between two values: ops compose into one chain, a value or a lazy value piped
// into an op becomes or extends a lazy value (nothing runs), a collecting op on the right runs
// the pipeline now, two types unite and two Bools or.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::evaluation {

namespace lt = layout_types;

// The (any, any) method: routes by the two kinds; a pair it does not serve panics
// "pipe_operator is not implemented for the given types: <lhs>, <rhs>".
lt::Any0_ pipe_operator(const lt::Any0_& lhs, const lt::Any0_& rhs);

// Two ops as one chain, the left's stages first; a stage that cannot be prepared panics.
lt::QelOpChain_ compose_qelop_values(const lt::QelOp_& lhs, const lt::QelOp_& rhs);
// A new lazy value of the value and the stage; nothing runs.
lt::LazyValue_ pipe_new_lazy(const lt::Any0_& value, const lt::QelOpChain_& stage);
// The lazy value with the stage's terms appended; nothing runs.
lt::LazyValue_ pipe_extend_lazy(const lt::LazyValue_& lazy, const lt::QelOpChain_& stage);
// A value through a collecting op's terms, now (a failure panics); no terms: the value itself.
lt::Any0_ pipe_run_now(const lt::Any0_& value, const lt::CollectingOp_& op);
// A lazy value forced with the collecting op's terms appended; a failure is the
// "EvaluationError" value.
lt::Any0_ pipe_force_lazy(const lt::LazyValue_& lazy, const lt::CollectingOp_& op);
// The op's stage in front of the collecting op's terms.
lt::CollectingOp_ pipe_prepend(const lt::QelOp_& op, const lt::CollectingOp_& collecting);
// The union of the two types: a union operand gives its members; nothing is deduplicated.
lt::UnionType_ pipe_union(const lt::Type_& lhs, const lt::Type_& rhs);
// The or of two Bools.
lt::Bool_ pipe_or(const lt::Bool_& lhs, const lt::Bool_& rhs);

}  // namespace qel::qel_functions::evaluation
