#pragma once
// Cutting a text at a separator text, shared by `split` and `split_right`.
#include <cstdint>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::strings {

// The pieces between the occurrences of `separator` (at most `max_split` cuts, -1 for no limit);
// a limit below -1 stops the call with a panic naming `operation`.
layout_types::Array_ split_text(std::string_view text, std::string_view separator, std::int64_t max_split,
                                std::string_view operation);

}  // namespace qel::qel_functions::strings
