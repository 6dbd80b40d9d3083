// sum, product, mean, variance and standard_deviation: an array of numbers reduced to one number.
// The numbers are the seven Int widths and Float64; Float32, Bool and the other kinds are refused.
// Unlike the arithmetic operations, integers are not narrowed to 64 bits here: every width reads
// as a double from its full value.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"

namespace {

using qel::layout_types::Any0_;
using qel::layout_types::Any0Variant;
using qel::layout_types::Array_;

template <class T>
T payload(const Any0_& v) {
    T x;
    std::memcpy(&x, v.to_bytes().data() + 1, sizeof x);
    return x;
}

// An integer of up to 64 bits as its 64-bit two's complement pattern; none for anything else
// (an Int128 included, which sends sum and product to doubles).
std::optional<std::uint64_t> narrow_integer(const Any0_& v) {
    switch (v.variant()) {
        case Any0Variant::Int8: return static_cast<std::uint64_t>(static_cast<std::int64_t>(payload<std::int8_t>(v)));
        case Any0Variant::Int32: return static_cast<std::uint64_t>(static_cast<std::int64_t>(payload<std::int32_t>(v)));
        case Any0Variant::Int64: return static_cast<std::uint64_t>(payload<std::int64_t>(v));
        case Any0Variant::UInt8: return payload<std::uint8_t>(v);
        case Any0Variant::UInt32: return payload<std::uint32_t>(v);
        case Any0Variant::UInt64: return payload<std::uint64_t>(v);
        default: return std::nullopt;
    }
}

// A number as a double, rounded to nearest from its full value; none for a non-number.
std::optional<double> as_double(const Any0_& v) {
    switch (v.variant()) {
        case Any0Variant::Int8: return payload<std::int8_t>(v);
        case Any0Variant::Int32: return payload<std::int32_t>(v);
        case Any0Variant::Int64: return static_cast<double>(payload<std::int64_t>(v));
        case Any0Variant::UInt8: return payload<std::uint8_t>(v);
        case Any0Variant::UInt32: return payload<std::uint32_t>(v);
        case Any0Variant::UInt64: return static_cast<double>(payload<std::uint64_t>(v));
        case Any0Variant::Int128: return static_cast<double>(payload<__int128>(v));
        case Any0Variant::Float64: return payload<double>(v);
        default: return std::nullopt;
    }
}

template <std::size_t N>
Any0_ inline_value(Any0Variant variant, const std::uint8_t (&bytes)[N]) {
    Any0_ a{};
    a.variant_number = static_cast<std::uint8_t>(variant);
    std::memcpy(a.handle.data(), bytes, N);
    return a;
}

Any0_ int64_value(std::uint64_t pattern) {
    std::uint8_t b[9] = {11};
    std::memcpy(b + 1, &pattern, 8);
    return inline_value(Any0Variant::Int64, b);
}

qel::layout_types::Float64_ float64_value(double x) {
    std::uint8_t b[9] = {16};
    std::memcpy(b + 1, &x, 8);
    return qel::layout_types::Float64_::from_ptr(b);
}

Any0_ float64_any(double x) { return Any0_::from(float64_value(x)); }

// Integers first, wrapping in 64 bits; the first element of another kind restarts the walk in
// doubles, where a non-number fails the call.
template <class IntStep, class FloatStep>
Any0_ reduce(const Array_& array, std::uint64_t int_start, double float_start, IntStep int_step,
             FloatStep float_step) {
    std::uint64_t acc = int_start;
    auto it = array.into_iter();
    bool integers = true;
    while (auto e = it.next()) {
        const auto n = narrow_integer(*e);
        if (!n) {
            integers = false;
            break;
        }
        acc = int_step(acc, *n);
    }
    if (integers) return int64_value(acc);
    double x = float_start;
    auto again = array.into_iter();
    while (auto e = again.next()) {
        const auto d = as_double(*e);
        if (!d) qel::panic_unwrap_none();
        x = float_step(x, *d);
    }
    return float64_any(x);
}

// The one pass of the statistics: the count, the sum and the sum of squares.
struct Moments {
    double sum = 0.0, squares = 0.0;
    std::uint64_t count = 0;
};

Moments moments(const Array_& array, std::string_view operation) {
    Moments m;
    auto it = array.into_iter();
    while (auto e = it.next()) {
        const auto d = as_double(*e);
        if (!d)
            qel::panic("Error in '" + std::string(operation) + "' function: Cannot calculate " +
                       std::string(operation) + " of non-numbers. Got " + qel::layout_types::debug_form(*e));
        m.sum += *d;
        m.squares += *d * *d;
        ++m.count;
    }
    return m;
}

// The population variance by the one-pass formula: rounding may leave it slightly negative,
// and the standard deviation of such a variance is NaN.
double variance(const Array_& array) {
    const Moments m = moments(array, "variance");
    if (m.count == 0) return 0.0;
    const double n = static_cast<double>(m.count);
    const double mean = m.sum / n;
    return m.squares / n - mean * mean;
}

}  // namespace

QEL_COMPILED_METHOD(sum, 37885e0686ad1fb95e2e, 0050aaffb394e233850d, Any0_, (Array_, data_flow_arg)) {
    return reduce(
        data_flow_arg, 0, 0.0, [](std::uint64_t a, std::uint64_t b) { return a + b; },
        [](double a, double b) { return a + b; });
}

QEL_COMPILED_METHOD(product, bc56ad6b69b3d8840062, 74f380f44beacabf06cc, Any0_, (Array_, data_flow_arg)) {
    return reduce(
        data_flow_arg, 1, 1.0, [](std::uint64_t a, std::uint64_t b) { return a * b; },
        [](double a, double b) { return a * b; });
}

QEL_COMPILED_METHOD(mean, 233532834dc36f7c6282, 072b0eec38c31121bdd5, Float64_, (Array_, data_flow_arg)) {
    const Moments m = moments(data_flow_arg, "mean");
    return float64_value(m.count == 0 ? 0.0 : m.sum / static_cast<double>(m.count));
}

QEL_COMPILED_METHOD(variance, b3bc0b260d23b090b279, 517b9a90adbc3d1d60da, Float64_, (Array_, data_flow_arg)) {
    return float64_value(variance(data_flow_arg));
}

QEL_COMPILED_METHOD(standard_deviation, 33c5d602f18a01191294, 776df04f6e4b9d2d7397, Float64_,
                    (Array_, data_flow_arg)) {
    return float64_value(std::sqrt(variance(data_flow_arg)));
}
