#pragma once
// Date-time text to a time value: the text formats' reader, which tries the system's own printed
// form first, then RFC 3339, RFC 2822 and the " GMT" forms. It returns a Time value, or an error
// value of type "InvalidTimeFormat".
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::times {

// The text, trimmed, as ticks of 10 ns since the Unix epoch, or "Unable to parse datetime: '…'".
std::expected<std::int64_t, std::string> parse_datetime_to_i64(std::string_view text);

layout_types::Any0_ to_time(const layout_types::String_& text);

}  // namespace qel::qel_functions::times
