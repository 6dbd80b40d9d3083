#pragma once
// Whether every character of a text is of a class, tested per code point.
#include <string_view>

namespace qel::qel_functions::measures {

// General categories Nd, Nl and No; the empty text answers true.
bool all_numeric(std::string_view text);
// The Alphabetic property; the empty text answers true.
bool all_alphabetic(std::string_view text);

}  // namespace qel::qel_functions::measures
