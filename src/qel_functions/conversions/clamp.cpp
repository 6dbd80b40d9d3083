// clamp: a number bounded to [min, max]. Floats stay Float64 (a NaN x comes back as NaN);
// integers of any widths are compared as 128-bit numbers and the result is an Int128.
#include <fmt/format.h>

#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/inline_number.hpp"

using namespace qel::layout_types;

namespace {

double f64_of(const Float64_& f) {
    double x;
    std::memcpy(&x, f.bytes.data() + 1, 8);
    return x;
}

}  // namespace

QEL_COMPILED_METHOD(clamp, 3f460b0ef9c7beb3facc, 6e1991b7da5c115683e8, Float64_, (Float64_, x), (Float64_, min), (Float64_, max)) {
    const double v = f64_of(x), lo = f64_of(min), hi = f64_of(max);
    if (!(lo <= hi))
        qel::panic(fmt::format("min > max, or either was NaN. min = {}, max = {}", qel::kit::debug_f64(lo),
                               qel::kit::debug_f64(hi)));
    if (v < lo) return min;
    if (hi < v) return max;
    return x;
}
QEL_COMPILED_METHOD(clamp, 3f460b0ef9c7beb3facc, c186f70166690bbd617f, Int_, (Int_, x), (Int_, min), (Int_, max)) {
    const __int128 v = x.to_i128(), lo = min.to_i128(), hi = max.to_i128();
    if (hi < lo)
        qel::panic(fmt::format("min > max. min = {}, max = {}", qel::kit::to_string_i128(lo), qel::kit::to_string_i128(hi)));
    const __int128 r = v < lo ? lo : v < hi ? v : hi;
    return *inline_number<__int128>(12, r).to_Int();
}
