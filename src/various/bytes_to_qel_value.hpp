#pragma once
// Turning a byte string that holds one encoded value into a value handle.
#include <expected>
#include <string>

#include "layout_types/any0.hpp"

namespace qel::various {

// The layout decoder for bytes the system stored itself (databases, services, Python's
// `bytes_to_qel_value_`): reads the header, checks that the value's declared size fits the
// input, and builds the handle; layouts held elsewhere get a copy of the whole input on the
// calling thread's shelf (bytes after the value are copied along and ignored).
std::expected<layout_types::Any0_, std::string> decode_qel_value_layout(layout_types::ValueBytes input);

}  // namespace qel::various
