// round_to_second: a time to the nearest whole second, a half second away from zero.
#include <cstdint>
#include <limits>

#include "fx/codebase_manager/compiled_method.hpp"

QEL_COMPILED_METHOD(round_to_second, 10541d4b28636c92f51c, 36148f072f48ac34423c, Time_, (Time_, t)) {
    constexpr std::int64_t kSecond = 100'000'000, kHalf = kSecond / 2;
    const std::int64_t ticks = t.to_underlying_i64();
    // The remainder of |t|, taken without negating t (the minimum has no positive counterpart).
    const std::int64_t r = ticks < 0 ? -(ticks % kSecond) : ticks % kSecond;
    if (r == 0) return t;
    // Within a second of either end of the range the rounding away from zero would leave it;
    // there the nearest whole second inside the range is taken instead.
    if (ticks >= 0) {
        const bool up = r >= kHalf && ticks - r <= std::numeric_limits<std::int64_t>::max() - kSecond;
        return qel::layout_types::Time_::from_ticks(up ? ticks - r + kSecond : ticks - r);
    }
    const bool down = r >= kHalf && ticks + r >= std::numeric_limits<std::int64_t>::min() + kSecond;
    return qel::layout_types::Time_::from_ticks(down ? ticks + r - kSecond : ticks + r);
}
