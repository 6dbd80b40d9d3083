#pragma once
// Points in time: header 67 and a signed 64-bit count of 10-nanosecond ticks since
// 1970-01-01T00:00:00 UTC. Counts made from Unix seconds carry the leap-second correction
// before 2017; the text parsers and the printed form read counts as plain Unix time × 1e8.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::layout_types::time {

inline constexpr std::uint8_t kHeader = 67;
inline constexpr std::int64_t kTicksPerSecond = 100'000'000;

std::array<std::uint8_t, 9> encode(std::int64_t ticks) noexcept;
// The tick count of 9 encoded bytes.
std::int64_t ticks(ValueBytes encoded) noexcept;

// The failure of the Unix-timestamp text parser. It becomes an error value of the error type
// "TimeParsingError" whose fields are "description" and "input" (the text as passed).
struct TimeParsingError {
    std::string description;
    std::string input;
    friend bool operator==(const TimeParsingError&, const TimeParsingError&) = default;
};
inline constexpr std::string_view kTimeParsingErrorType = "TimeParsingError";

// "[-]seconds[.fraction]" with no leap-second correction; nanoseconds past the ninth fraction
// digit are ignored and the ninth digit is truncated away. A count beyond the 64-bit tick range
// fails as an invalid seconds part instead of wrapping around.
std::expected<std::int64_t, TimeParsingError> from_unix_timestamp_string(std::string_view text);

// The same parse for the wire forms' decoders: a failure is the error value without identity of
// type "TimeParsingError" with the fields "description" and "input", built on the shelf.
std::expected<Time_, Error_> from_unix_timestamp_string_value(std::string_view text);
ErrorWithoutUID_ time_parsing_error_value(const TimeParsingError& error);

// The wall clock through the leap-second conversion; a clock before 1970 is a panic.
std::int64_t now_ticks();

// "Time('1970-01-01 08:00:01.5 +0800')": always at the fixed offset +08:00.
std::string pretty_print(std::int64_t ticks);

// Order by the signed tick count.
inline int compare(std::int64_t a, std::int64_t b) noexcept { return (a > b) - (a < b); }

}  // namespace qel::layout_types::time
