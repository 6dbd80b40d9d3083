#pragma once
// The integer union `Int_`: the seven integer layouts (Int8, Int32, UInt32, Int64, UInt64, UInt8,
// Int128) behind one handle, with the readers that code needing "an integer" uses
// (`Int_::to_i64`, `to_u64`, `to_i128`, `repr`, `to_Any0`, `debug_text`; see members/Int_.inc).
#include "layout_types/any0.hpp"
#include "layout_types/layout_handles_generated.hpp"

namespace qel::union_types {

using layout_types::Int_;

// The union handle of an integer layout's handle.
template <class L>
Int_ to_Int(const L& layout_handle) noexcept {
    return *layout_types::Any0_::from(layout_handle).template narrow<Int_>();
}

}  // namespace qel::union_types
