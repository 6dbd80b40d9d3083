#pragma once
// The codebase manager's writers of pipeline values: an op with its trailing arguments as a
// pipeline stage, two ops composed into one chain, two chains concatenated, a value or a lazy
// value piped into a chain (a lazy value), a chain put in front of a collecting op; and the
// appliers that run them.
//
// Whether an op named by hash takes a piped value is the second method engine's question; that
// engine is not part of the build yet (see the architecture notes' temporary seams).
#include <expected>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager {

namespace lt = layout_types;

lt::QelOpChain_ combine_qelopchain_qelopchain(const lt::QelOpChain_& a, const lt::QelOpChain_& b);
lt::LazyValue_ combine_qelval_qelopchain(const lt::Any0_& value, const lt::QelOpChain_& chain);
// A new lazy value: the same initial value, the lazy value's terms and then the chain's terms.
// A lazy value that is not an initial value followed by a chain is refused.
std::expected<lt::LazyValue_, std::string> combine_lazyval_qelopchain(const lt::LazyValue_& lazy,
                                                                      const lt::QelOpChain_& chain);
// A new collecting op whose stages are the chain's terms and then the collecting op's stages.
std::expected<lt::CollectingOp_, std::string> combine_qelopchain_collectingop(const lt::QelOpChain_& chain,
                                                                              const lt::CollectingOp_& op);

// The chain that stands for an op as a pipeline stage, its trailing arguments curried.
std::expected<lt::QelOpChain_, std::string> prepare_qelop_for_pipeline(const lt::QelOp_& op, const lt::Array_& args,
                                                                       const lt::Dict_& kwargs);
// The pipeline partial of an op named by UID: a chain of one deferred call [nil, op, args,
// kwargs], waiting for its piped input. Nothing is checked: whether the op admits that input is
// `can_prepare_legacy_pipeline_partial`'s question.
lt::QelOpChain_ uid_pipeline_partial(const lt::QelOpEmptyUID_& op, const lt::Array_& args, const lt::Dict_& kwargs);
// The pipeline partial of an op named by hash: a chain of one deferred call, when a method of the
// function takes one piped value plus these arguments (the second method engine's question,
// whose failure text is returned unchanged); "No V2 method for …" when none does.
std::expected<lt::Any0_, std::string> qelop_empty_hash_pipeline_partial_method(const lt::QelOpEmptyHash_& op,
                                                                               const lt::Array_& args,
                                                                               const lt::Dict_& kwargs);
// Both ops prepared without arguments, left first, and concatenated.
std::expected<lt::QelOpChain_, std::string> compose_qelops(const lt::QelOp_& a, const lt::QelOp_& b);

// Applies the chain to the input, term by term: a failure text, or the last stage's result moved
// down to the frontier the call started at. A stage with no method for its input, or a legacy
// method that panics, gives an error value ("NoMatchingMethod", "MethodPanicked") that the
// next stage receives.
std::expected<lt::Any0_, std::string> apply_qelop_chain(const lt::QelOpChain_& chain, const lt::Any0_& input);
// The chain of a lazy value applied to its initial value, the result moved down to the frontier
// the call started at; a lazy value that is no initial value followed by a chain is refused.
std::expected<lt::Any0_, std::string> evaluate_lazy_value(const lt::LazyValue_& lazy);
// The curried arguments of a deferred call: the piped value, then the tail arguments.
lt::Array_ prepend_pipeline_arg(const lt::Any0_& value, const lt::Array_& tail);

}  // namespace qel::fx::codebase_manager
