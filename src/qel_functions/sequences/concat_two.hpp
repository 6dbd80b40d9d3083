#pragma once
// Two texts, two arrays or two byte strings joined end to end: the basic sequence builders that
// `add` and `concat` use. Each result is written once on the calling thread's shelf in the
// layout its builder's freeze picks by size (texts in the narrowest form, arrays Array1 or
// Array2, byte strings short or long, never medium); array elements keep their own encodings.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::sequences {

layout_types::String_ concat_two(const layout_types::String_& lhs, const layout_types::String_& rhs);
layout_types::Array_ concat_two(const layout_types::Array_& lhs, const layout_types::Array_& rhs);
layout_types::Bytes_ concat_two(const layout_types::Bytes_& lhs, const layout_types::Bytes_& rhs);

}  // namespace qel::qel_functions::sequences
