#include "qel_functions/times/unix_time_to_time.hpp"

#include <array>
#include <cmath>
#include <limits>

namespace qel::qel_functions::times {
namespace {

// The last Unix second before each step, newest first: the start of the leap-second era on
// 1972-01-01 and the 27 leap seconds inserted from 1972 to 2016.
constexpr std::array<std::int64_t, 28> kThresholds = {
    1483228799, 1435708799, 1341100799, 1230767999, 1136073599, 915148799, 867715199,
    820454399,  773020799,  741484799,  709948799,  662687999,  631151999, 567993599,
    489023999,  425865599,  394329599,  362793599,  315532799,  283996799, 252460799,
    220924799,  189302399,  157766399,  126230399,  94694399,   78796799,  63071999,
};

// Saturating conversion to i64; NaN gives 0.
std::int64_t saturate(double x) noexcept {
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (x < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

}  // namespace

int leap_second_offset(std::int64_t s) noexcept {
    for (std::size_t row = 0; row < kThresholds.size(); ++row)
        if (s > kThresholds[row]) return -static_cast<int>(row);
    return -28;
}

std::int64_t unix_seconds_to_ticks(double t) noexcept {
    std::int64_t s = saturate(std::trunc(t));
    double offset = leap_second_offset(s);
    double x = (t + offset) * 100000000.0;
    return saturate(std::round(x));  // std::round rounds halves away from zero
}

std::int64_t unix_integer_to_ticks(__int128 t) noexcept { return unix_seconds_to_ticks(static_cast<double>(t)); }

}  // namespace qel::qel_functions::times
