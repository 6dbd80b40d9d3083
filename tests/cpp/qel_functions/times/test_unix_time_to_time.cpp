#include "qel_functions/times/unix_time_to_time.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qel::qel_functions::times;

TEST(UnixTimeToTime, LeapSecondTable) {
    struct Case { double t; std::int64_t ticks; };
    const Case cases[] = {
        {1483228800.0, 148322880000000000},
        {1483228799.5, 148322879850000000},  // one second of ticks is never produced
        {1483228799.0, 148322879800000000},
        {0.0, -2800000000},
        {-0.5, -2850000000},                 // truncation toward zero keeps offset -28
        {63072000.0, (63072000LL - 27) * 100000000},
        {63071999.9, static_cast<std::int64_t>(std::round((63071999.9 - 28) * 1e8))},
        {1700000000.123456789, 170000000012345664},
        {std::nan(""), 0},
        {1e300, std::numeric_limits<std::int64_t>::max()},
        {-1e300, std::numeric_limits<std::int64_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(unix_seconds_to_ticks(c.t), c.ticks) << c.t;
    EXPECT_EQ(unix_integer_to_ticks(1483228800), unix_seconds_to_ticks(1483228800.0));
    EXPECT_EQ(leap_second_offset(1435708800), -1);
    EXPECT_EQ(leap_second_offset(63071999), -28);
}
