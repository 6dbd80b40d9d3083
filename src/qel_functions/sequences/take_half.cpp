// take_half: the first half of an array (with the middle element of an odd length) for -1, the
// second half for 1.
#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"

namespace mem = qel::various::memory;

QEL_COMPILED_METHOD(take_half, f3363a4649b3c7dc14be, dab9918cbc4cd31fe1e7, Array_, (Array_, v), (Int_, which_half)) {
    const auto which = which_half.to_i64();
    if (!which || (*which != 1 && *which != -1)) qel::panic("which_half in 'take_half' must be 1 or -1");
    const std::uint64_t length = v.length();
    const std::uint64_t h = length / 2 + length % 2;
    const std::uint64_t from = *which == -1 ? 0 : h, to = *which == -1 ? h : length;
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    qel::layout_types::ArrayIterator it = v.into_iter();
    for (std::uint64_t i = 0; i < to; ++i) {
        auto x = it.next();
        if (!x) break;
        if (i >= from) builder = std::move(builder).append(*x);
    }
    return std::move(builder).freeze();
}
