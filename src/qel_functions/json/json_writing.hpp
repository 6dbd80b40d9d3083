#pragma once
// Values to JSON text. The compact layout is one line, ", " between members and ": " after keys;
// the pretty layout breaks a container over lines, indented by a width, when its one-line form is
// longer than 80 bytes or holds a broken member. Nil, booleans, integers, floats, strings, arrays,
// sets and dicts have a JSON form; any other value, or a dict key that is no string, panics.
// Non-finite floats are written as null, which JSON defines and both readers read back.
#include <string>

#include "layout_types/any0.hpp"
#include "layout_types/layout_handles_generated.hpp"

namespace qel::qel_functions::json {

// The compact text, appended to `out`; the entry the system's services call.
void append_json(std::string& out, const layout_types::Any0_& v);
std::string to_json_text(const layout_types::Any0_& v);
// The compact text as a String value on the calling thread's shelf.
layout_types::String_ to_json(const layout_types::Any0_& v);

// A scalar's text (nil, booleans, integers, floats, strings).
void append_json_string(std::string& out, std::string_view utf8);

// The pretty text with `width` spaces per level; a container panics for a width outside 0..1024.
std::string to_json_pretty_text(const layout_types::Any0_& v, const layout_types::Int_& width);

}  // namespace qel::qel_functions::json
