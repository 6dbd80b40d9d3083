#pragma once
// Error values: reading platonic UID texts for errors with identity, and the boxed display
// (`fancy_format`) with its column arithmetic. The layouts' own operations are declared in
// members/ErrorType_.inc, ErrorWithoutUID_.inc, ErrorWithUID_.inc and Error_.inc.
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

// Accepts the text form of a platonic UID ("🍃-" and 20 hex digits, either case) or gives the
// refusal text: the length, the prefix, or a character that is no hex digit.
std::expected<void, std::string> is_platonic_uid(std::string_view text);

// The width of a text in terminal columns: code points in U+2600–U+27BF and U+1F300–U+1FAFF
// take two, every other code point one (so a variation selector adds one).
std::size_t visible_width(std::string_view text);

// "│", the content, spaces up to 140 columns, "│".
std::string make_box_line(std::string_view content, std::size_t width);

// The boxed display of an error's type and fields.
std::string fancy_format(const ErrorType_& type, const Dict_& fields);

}  // namespace qel::layout_types
