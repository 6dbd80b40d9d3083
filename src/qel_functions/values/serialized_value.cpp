#include "qel_functions/values/serialized_value.hpp"

#include "kit/panic.hpp"
#include "various/bytes_to_qel_value.hpp"

namespace qel::qel_functions::values {

layout_types::Any0_ value_from_serialized_bytes(layout_types::ValueBytes bytes) {
    auto v = various::decode_qel_value_layout(bytes);
    if (!v) panic("bytes_to_qel_value received malformed serialized Qel bytes: " + v.error());
    return *v;
}

}  // namespace qel::qel_functions::values
