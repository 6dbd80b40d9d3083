#pragma once
// Positions that a normalised slice selects out of `count` items, shared by the text and the
// byte-string slices.
#include <algorithm>
#include <cstdint>

#include "kit/panic.hpp"

namespace qel::qel_functions {

// Calls `take(i)` for i = start, start + step, ... while short of stop, as the interpreter's
// slice rules give them. The bounds are first clamped to the ranges its normalisation
// produces, so that any input selects only positions inside 0..count-1.
template <class F>
void for_each_slice_position(std::int64_t count, std::int64_t start, std::int64_t stop, std::int64_t step,
                             F&& take) {
    if (step == 0) panic("slice step cannot be zero");
    if (step > 0) {
        start = std::clamp<std::int64_t>(start, 0, count);
        stop = std::clamp<std::int64_t>(stop, 0, count);
        for (std::int64_t i = start; i < stop;) {
            take(i);
            if (__builtin_add_overflow(i, step, &i)) break;
        }
    } else {
        start = std::clamp<std::int64_t>(start, -1, count - 1);
        stop = std::clamp<std::int64_t>(stop, -1, count - 1);
        for (std::int64_t i = start; i > stop;) {
            take(i);
            if (__builtin_add_overflow(i, step, &i)) break;
        }
    }
}

// The half-open range [start, end) of a step-one slice: negative positions count from the end,
// both are clamped to 0..count, and an inverted range is empty.
inline std::pair<std::int64_t, std::int64_t> normalise_slice_range(std::int64_t count, std::int64_t start,
                                                                   std::int64_t end) noexcept {
    if (start < 0) start += count;
    if (end < 0) end += count;
    start = std::clamp<std::int64_t>(start, 0, count);
    end = std::clamp<std::int64_t>(end, 0, count);
    if (start > end) start = end;
    return {start, end};
}

}  // namespace qel::qel_functions
