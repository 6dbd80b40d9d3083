#pragma once
// Unix seconds to the system's time ticks (10 ns since the epoch, leap seconds counted).
//
// The stored Time values depend on these exact steps: the leap-second offset of the truncated
// second, then (t + offset) * 1e8 in double precision, rounded half away from zero.
#include <cstdint>

namespace qel::qel_functions::times {

// Offset in seconds for a whole Unix second: 0 from 2017 on, down to -28 before 1972.
int leap_second_offset(std::int64_t unix_second) noexcept;

// Ticks of 1e-8 s for a Unix time in seconds.
std::int64_t unix_seconds_to_ticks(double unix_time) noexcept;
// Integers of any width are first turned into the nearest double.
std::int64_t unix_integer_to_ticks(__int128 unix_time) noexcept;

}  // namespace qel::qel_functions::times
