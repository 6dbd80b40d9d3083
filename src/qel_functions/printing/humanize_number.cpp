// humanize_number: a number abbreviated with the suffixes K, M, B and T.
#include <cmath>
#include <cstring>
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/debug_text.hpp"
#include "union_types/type_string.hpp"

namespace {

std::string humanize(double x) {
    if (x < 1000) return qel::kit::display_f64(x);  // negative numbers are never abbreviated
    // NaN fails every comparison and would read "NaNT"; the infinity would read "infT".
    if (std::isnan(x) || std::isinf(x)) return qel::kit::display_f64(x);
    double divisor = 1e12;
    const char* suffix = "T";
    if (x < 1e6) divisor = 1e3, suffix = "K";
    else if (x < 1e9) divisor = 1e6, suffix = "M";
    else if (x < 1e12) divisor = 1e9, suffix = "B";
    const double v = x / divisor;
    // The exact decimal value: a whole v of 2^63 or more is written digit for digit too, and the
    // one-digit form is the exact value rounded to the nearest tenth, ties to even.
    if (v - std::trunc(v) == 0) return qel::kit::exact_fixed_f64(v, 0) + suffix;
    return qel::kit::exact_fixed_f64(v, 1) + suffix;
}

}  // namespace

QEL_COMPILED_METHOD(humanize_number, 1dad8aadae6f3d35b3a6, 55c9f71f7df13caa0a1f, String_, (Float64_, x)) {
    double v;
    std::memcpy(&v, x.bytes.data() + 1, 8);
    return qel::union_types::to_String(humanize(v));
}

QEL_COMPILED_METHOD(humanize_number, 1dad8aadae6f3d35b3a6, 83d4cf04ae0c6c7e1f72, String_, (Int_, m)) {
    // Every width converts to the nearest double, so an unsigned 64-bit or 128-bit integer
    // beyond the signed 64-bit range is abbreviated like any other large number.
    return qel::union_types::to_String(humanize(static_cast<double>(m.to_i128())));
}

QEL_COMPILED_METHOD(humanize_number, 1dad8aadae6f3d35b3a6, 64cfd0c78c5705de0b11, String_, (String_, s)) { return s; }
