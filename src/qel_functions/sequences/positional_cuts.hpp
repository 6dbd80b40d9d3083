#pragma once
// The step-one cut that `skip`, `take` and `slice` all reduce to: the units from start up to,
// not including, end, as the interpreter's slices choose them (a negative position counts from
// the end, positions are clamped, an inverted range is empty). Arrays count elements, byte
// strings bytes and texts grapheme clusters; the result has the input's kind, in the smallest
// layout of that kind.
#include <cstdint>
#include <limits>

#include "layout_types/any0.hpp"

namespace qel::qel_functions::sequences {

inline constexpr std::int64_t kToTheEnd = std::numeric_limits<std::int64_t>::max();

layout_types::Array_ cut(const layout_types::Array_& a, std::int64_t start, std::int64_t end);
layout_types::Bytes_ cut(const layout_types::Bytes_& b, std::int64_t start, std::int64_t end);
layout_types::String_ cut(const layout_types::String_& s, std::int64_t start, std::int64_t end);

// The (start, end) of `skip` n: after the first n units, or (n < 0) all but the last -n.
inline std::pair<std::int64_t, std::int64_t> skip_range(std::int64_t n) noexcept {
    return n >= 0 ? std::pair{n, kToTheEnd} : std::pair<std::int64_t, std::int64_t>{0, n};
}
// The (start, end) of `take` n: the first n units, or (n < 0) the last -n; none for 0.
inline std::pair<std::int64_t, std::int64_t> take_range(std::int64_t n) noexcept {
    if (n > 0) return {0, n};
    if (n < 0) return {n, kToTheEnd};
    return {0, 0};
}

}  // namespace qel::qel_functions::sequences
