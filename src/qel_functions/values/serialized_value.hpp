#pragma once
// A value from the serialized bytes it travels as, checked all the way in (every nested size
// must stay inside the bytes) so that no later reader runs past them.
#include "layout_types/any0.hpp"

namespace qel::qel_functions::values {

// Fails the call with "bytes_to_qel_value received malformed serialized Qel bytes: " and the
// decoder's reason.
layout_types::Any0_ value_from_serialized_bytes(layout_types::ValueBytes bytes);

}  // namespace qel::qel_functions::values
