#pragma once
// An op from the text that names it: "🗿-" and a content hash, or "🧊-" and a snapshot UID.
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::evaluation {

// Any other text panics "A QelOp constructed from `QelOp('...')` must start with 🗿- or 🧊-. Got:
// `<text>`"; a malformed hash or UID panics with the reader's failure text.
layout_types::QelOp_ to_qelop(std::string_view text);

}  // namespace qel::qel_functions::evaluation
