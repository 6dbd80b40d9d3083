#pragma once
// Reading numbers from text that may carry surrounding white space (`parse_int`, `parse_float`)
// and writing numbers with their digits grouped in threes (`add_commas_for_readability`).
#include <cstdint>
#include <string>
#include <string_view>

namespace qel::qel_functions::numbers {

// The text trimmed of Unicode white space at both ends, then read as an optional sign and
// decimal digits within the signed 64-bit range. A refusal panics with "Failed to parse string
// to int: ParseIntError { kind: ... }", the kind being the first fault met from the left
// (Empty, InvalidDigit, PosOverflow or NegOverflow).
std::int64_t parse_int(std::string_view text);
// The trimmed text read as floating-point text; a refusal panics with "Failed to parse string to
// float: ParseFloatError { kind: Empty }" (or Invalid).
double parse_float(std::string_view text);

// "," between groups of three digits counted from the right of the integer part; a leading
// minus sign stays outside the groups and a fraction part is kept unchanged.
std::string group_digits(std::string_view number_text);

}  // namespace qel::qel_functions::numbers
