#pragma once
// Text forms of error values: "Error." and the type's name, then the fields as key=value in
// parentheses (with identity, the UID text first); one line up to 80 bytes, else one field per
// line.
#include <cstddef>
#include <string>
#include <utility>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// "Error." + the name of the type token at `token` (five bytes).
std::string error_type_text(const std::uint8_t* token);
std::pair<std::string, bool> error_pretty_print(const Error_& error, std::size_t depth, bool force_multiline);

}  // namespace qel::layout_types
