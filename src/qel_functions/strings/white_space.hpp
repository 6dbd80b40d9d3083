#pragma once
// Unicode white space (the White_Space property) as the line-oriented text operations trim it.
#include <string_view>

namespace qel::qel_functions::strings {

// White space removed from one end or both.
std::string_view trim_start(std::string_view text) noexcept;
std::string_view trim_end(std::string_view text) noexcept;
inline std::string_view trim(std::string_view text) noexcept { return trim_end(trim_start(text)); }

// A line that is empty once white space is trimmed.
inline bool is_blank(std::string_view line) noexcept { return trim_start(line).empty(); }

}  // namespace qel::qel_functions::strings
