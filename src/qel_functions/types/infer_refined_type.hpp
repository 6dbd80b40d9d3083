#pragma once
// The shape of a value as a type: scalars give the named type of their kind, media their layout
// type, containers the refined type of their element types (a union when they differ), dicts with
// text keys and entities, errors and effect instances a closed field schema with one inferred
// type per field. Every type built is written on the calling thread's shelf.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::types {

layout_types::Type_ infer_refined_type(const layout_types::Any0_& value);

}  // namespace qel::qel_functions::types
