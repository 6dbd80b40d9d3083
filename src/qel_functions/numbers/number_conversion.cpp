#include "qel_functions/numbers/number_conversion.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"

namespace qel::qel_functions::numbers {

using layout_types::Any0_;
using layout_types::Any0Variant;

namespace {

template <class L, class T>
Any0_ scalar(std::uint8_t header, T x) {
    std::uint8_t enc[1 + sizeof(T)] = {header};
    std::memcpy(enc + 1, &x, sizeof x);
    return Any0_::from(L::from_ptr(enc));
}

Any0_ int64_value(std::int64_t x) { return scalar<layout_types::Int64_>(11, x); }
Any0_ float64_value(double x) { return scalar<layout_types::Float64_>(16, x); }

template <class T>
T payload(const Any0_& v) {
    T x;
    std::memcpy(&x, v.to_bytes().data() + 1, sizeof x);
    return x;
}

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// Rounds half away from zero; a value too far from the integer panics with the width's message.
std::int64_t float_to_int(double x, double tolerance, std::string_view width, std::string_view shown_tolerance,
                          const std::string& debug) {
    const double r = std::round(x);
    if (!std::isfinite(x) || std::fabs(x - r) > tolerance)
        panic("Could not convert " + std::string(width) + " to Int: " + debug +
              ". Only floats that are within " + std::string(shown_tolerance) +
              " of an integer value are convertible with `to_int`. Consider using `round`, `ceil` or `floor` instead.");
    if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(r);
}

// The float32 test compares in the float's own width.
std::int64_t float32_to_int(float x) {
    const float r = std::round(x);
    if (!std::isfinite(x) || std::fabs(x - r) > 1e-6f)
        panic("Could not convert Float32 to Int: " + kit::debug_f32(x) +
              ". Only floats that are within 1E-6 of an integer value are convertible with `to_int`. Consider using "
              "`round`, `ceil` or `floor` instead.");
    return float_to_int(static_cast<double>(r), 0.0, "Float32", "1E-6", kit::debug_f32(x));
}

double int_to_double(const Any0_& x) {
    switch (x.variant()) {
        case Any0Variant::Int8: return payload<std::int8_t>(x);
        case Any0Variant::Int32: return payload<std::int32_t>(x);
        case Any0Variant::Int64: return static_cast<double>(payload<std::int64_t>(x));
        case Any0Variant::Int128: return static_cast<double>(payload<__int128>(x));
        case Any0Variant::UInt8: return payload<std::uint8_t>(x);
        case Any0Variant::UInt32: return payload<std::uint32_t>(x);
        case Any0Variant::UInt64: {
            const std::uint64_t u = payload<std::uint64_t>(x);
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                panic("called `Result::unwrap()` on an `Err` value: TryFromIntError(())");
            return static_cast<double>(static_cast<std::int64_t>(u));
        }
        default: panic_unwrap_none();
    }
}

}  // namespace

std::optional<std::int64_t> read_integer_text(std::string_view t) {
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    unsigned __int128 n = 0;
    for (char c : t) {
        if (!ascii_digit(c)) return std::nullopt;
        n = n * 10 + static_cast<unsigned>(c - '0');
        if (n > (static_cast<unsigned __int128>(1) << 63)) return std::nullopt;
    }
    if (negative) return static_cast<std::int64_t>(-static_cast<__int128>(n));
    if (n > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
}

std::optional<double> read_float_text(std::string_view text) {
    std::string_view t = text;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
    if (equals_ignoring_case(t, "inf") || equals_ignoring_case(t, "infinity") || equals_ignoring_case(t, "nan")) {
        const bool negative = !text.empty() && text[0] == '-';
        const double v = t.size() == 3 && (t[0] == 'n' || t[0] == 'N') ? std::numeric_limits<double>::quiet_NaN()
                                                                        : std::numeric_limits<double>::infinity();
        return negative ? -v : v;
    }
    std::size_t i = 0, digits = 0;
    while (i < t.size() && ascii_digit(t[i])) ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && ascii_digit(t[i])) ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < t.size() && ascii_digit(t[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    // The grammar is checked above; strtod rounds to nearest and overflows to infinity.
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

layout_types::Int_ to_int(const Any0_& x) {
    if (auto i = x.to_Int()) return *i;
    switch (x.variant()) {
        case Any0Variant::Float64: {
            const double f = payload<double>(x);
            return *int64_value(float_to_int(f, 1e-10, "Float64", "1E-10", kit::debug_f64(f))).to_Int();
        }
        case Any0Variant::Float32: return *int64_value(float32_to_int(payload<float>(x))).to_Int();
        default: break;
    }
    if (auto s = x.narrow<layout_types::String_>()) {
        auto n = read_integer_text(s->as_str());
        if (!n) panic("Could not parse string as int: " + kit::debug_str(s->as_str()));
        return *int64_value(*n).to_Int();
    }
    panic("Could not convert Any to Int: " + layout_types::debug_form(x));
}

layout_types::Float_ to_float64(const Any0_& x) {
    if (x.variant() == Any0Variant::Float64 || x.variant() == Any0Variant::Float32)
        return *x.narrow<layout_types::Float_>();
    if (x.to_Int()) return *float64_value(int_to_double(x)).narrow<layout_types::Float_>();
    if (auto s = x.narrow<layout_types::String_>()) {
        const std::string_view t = s->as_str();
        auto f = read_float_text(t);
        if (!f)
            panic(std::string("Could not parse string as float in 'to_float64': ParseFloatError { kind: ") +
                  (t.empty() ? "Empty" : "Invalid") + " }");
        return *float64_value(*f).narrow<layout_types::Float_>();
    }
    panic("Could not convert Any to Float: " + layout_types::debug_form(x));
}

}  // namespace qel::qel_functions::numbers

// The typed methods come first, in the order a call tries them; each answers as the dynamic
// method does for its kind.
QEL_COMPILED_METHOD(to_int, 974ef8ab012013ece9d8, 137290325adb639293ac, Int_, (String_, data_flow_arg)) {
    return qel::qel_functions::numbers::to_int(qel::layout_types::to_any0(data_flow_arg));
}

QEL_COMPILED_METHOD(to_int, 974ef8ab012013ece9d8, 9e7947d472d60117c7ea, Int_, (Float64_, data_flow_arg)) {
    return qel::qel_functions::numbers::to_int(qel::layout_types::Any0_::from(data_flow_arg));
}

QEL_COMPILED_METHOD(to_int, 974ef8ab012013ece9d8, 67f1a33c66bfae93d616, Int_, (Float32_, data_flow_arg)) {
    return qel::qel_functions::numbers::to_int(qel::layout_types::Any0_::from(data_flow_arg));
}

QEL_COMPILED_METHOD(to_int, 974ef8ab012013ece9d8, 8d1848cf399eb4edf40c, Int_, (Int_, x)) { return x; }

QEL_COMPILED_METHOD(to_int, 974ef8ab012013ece9d8, d4aa20cef5cbfffd8c98, Int_, (Any0_, x)) {
    return qel::qel_functions::numbers::to_int(x);
}

QEL_COMPILED_METHOD(to_float64, 070027bad62260ded971, d2ef768eadf4450f2a14, Float_, (Float_, x)) { return x; }

QEL_COMPILED_METHOD(to_float64, 070027bad62260ded971, 937e4858c8e6036cfac6, Float_, (Int_, x)) {
    return qel::qel_functions::numbers::to_float64(qel::layout_types::to_any0(x));
}

QEL_COMPILED_METHOD(to_float64, 070027bad62260ded971, 2e9da9f699b7be615364, Float_, (String_, x)) {
    return qel::qel_functions::numbers::to_float64(qel::layout_types::to_any0(x));
}

QEL_COMPILED_METHOD(to_float64, 070027bad62260ded971, d820dcc25860e45e3b40, Float_, (Any0_, x)) {
    return qel::qel_functions::numbers::to_float64(x);
}
