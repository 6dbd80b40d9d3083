#pragma once
// The body of the map operation over an array and an op: the op applied to each element, the
// results in element order. For the common op, a pipeline partial of one function named by UID,
// the function's compiled methods that take the tail arguments are found once before the first
// element, so that each element costs a type test and a direct call instead of a dispatch.
#include "layout_types/any0.hpp"

namespace qel::fx::codebase_manager {

// The array of results on the calling thread's shelf. An element whose call fails stops the map
// with a panic naming the failure; no partial result is returned.
layout_types::Array_ map_qelop_call1(const layout_types::Array_& elements, const layout_types::QelOp_& op);

}  // namespace qel::fx::codebase_manager
