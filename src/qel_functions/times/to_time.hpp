#pragma once
// Date-time text to a time value: the text formats' reader, which tries the system's own printed
// form first, then RFC 3339, RFC 2822 and the " GMT" forms. It returns a Time value, or an error
// value of type "InvalidTimeFormat".
#include "layout_types/any0.hpp"

namespace qel::qel_functions::times {

layout_types::Any0_ to_time(const layout_types::String_& text);

}  // namespace qel::qel_functions::times
