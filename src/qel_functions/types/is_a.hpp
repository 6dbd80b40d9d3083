#pragma once
// The type test: whether a value is an instance of a type. Layout types compare the value's
// header bytes; a union type accepts what any of its members accepts (so the named types such as
// `Int` or `Array`, unions of layout types, answer too). The value is read in place and nothing
// is written. Other kinds of type are not answered yet and panic "not yet implemented".
#include "layout_types/any0.hpp"

namespace qel::qel_functions::types {

// A type that is no type value panics "Expected a Type".
bool is_a(const layout_types::Any0_& value, const layout_types::Any0_& type);

}  // namespace qel::qel_functions::types
