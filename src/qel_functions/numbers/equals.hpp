#pragma once
// `equals` of two values of any kind: integers exactly (read as signed 64 bits), floats and
// Int/Float64 pairs within an absolute 1e-10, times by ticks, every other pair by semantic
// equality (lazy operands evaluated, error values unequal).
#include "layout_types/any0.hpp"

namespace qel::qel_functions::numbers {

bool equals(const layout_types::Any0_& lhs, const layout_types::Any0_& rhs);

}  // namespace qel::qel_functions::numbers
