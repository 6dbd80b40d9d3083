#pragma once
// Indented strings: a multi-line text written indented inside surrounding source. It opens with
// a line break, each line carries the indentation of the closing line (which holds only spaces),
// and an optional marker at the end of a line joins it with the next one.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace qel::various {

// The plain text of an indented string, or one of the error texts
// "only spaces allowed after the very last line break", "Input string should have at least 1
// line" and "Line <n> has less indentation than the closing line.".
std::expected<std::string, std::string> parse_indented_string(std::string_view indented,
                                                              std::optional<std::string_view> linebreak);

}  // namespace qel::various
