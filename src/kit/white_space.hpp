#pragma once
// Trimming of Unicode white space (the White_Space property), as the text constructors of
// scalar values do before parsing.
#include <string_view>

namespace qel::kit {

// The text without leading and trailing white-space characters. Bytes that are not valid UTF-8
// are never white space and stop the trim.
std::string_view trim_white_space(std::string_view utf8) noexcept;

}  // namespace qel::kit
