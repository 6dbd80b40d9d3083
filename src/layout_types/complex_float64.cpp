#include "layout_types/complex_float64.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "kit/debug_text.hpp"

namespace qel::layout_types::complex_float64 {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();  // bits 7ff8000000000000

std::string part_text(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    return kit::display_f64(v);
}

}  // namespace

std::array<std::uint8_t, 17> encode(double real, double imag) noexcept {
    std::array<std::uint8_t, 17> out{kHeader};
    std::memcpy(out.data() + 1, &real, 8);
    std::memcpy(out.data() + 9, &imag, 8);
    return out;
}

Complex parts(ValueBytes encoded) noexcept {
    Complex c;
    std::memcpy(&c.real, encoded.data() + 1, 8);
    std::memcpy(&c.imag, encoded.data() + 9, 8);
    return c;
}

std::string pretty_print(double real, double imag) {
    if (std::bit_cast<std::uint64_t>(real) == 0) return part_text(imag) + "j";
    return "(" + part_text(real) + (std::signbit(imag) ? "-" : "+") + part_text(std::fabs(imag)) + "j)";
}

Complex divide_complex(double a, double b, double c, double d) noexcept {
    if (c == 0.0 && d == 0.0) return {kNaN, kNaN};
    if (std::fabs(c) >= std::fabs(d)) {
        const double r = d / c;
        const double den = c + d * r;
        return {(a + b * r) / den, (b - a * r) / den};
    }
    const double r = c / d;
    const double den = d + c * r;
    return {(a * r + b) / den, (b * r - a) / den};
}

Complex power(Complex base, Complex exponent) noexcept {
    const double h = std::hypot(base.real, base.imag);
    if (h != 0.0) {  // NaN goes this way too
        const double l = std::log(h);
        const double t = std::atan2(base.imag, base.real);
        const double m = std::exp(exponent.real * l - exponent.imag * t);
        const double angle = exponent.imag * l + exponent.real * t;
        return {m * std::cos(angle), m * std::sin(angle)};
    }
    if (exponent.real == 0.0 && exponent.imag == 0.0) return {1.0, 0.0};
    if (exponent.imag == 0.0 && exponent.real > 0.0) return {0.0, 0.0};
    return {kNaN, kNaN};
}

}  // namespace qel::layout_types::complex_float64

namespace qel::layout_types {

ComplexFloat64_ ComplexFloat64_::from_parts(double real, double imag) noexcept {
    ComplexFloat64_ c;
    c.bytes = complex_float64::encode(real, imag);
    return c;
}

double ComplexFloat64_::real() const noexcept { return complex_float64::parts(to_bytes()).real; }
double ComplexFloat64_::imag() const noexcept { return complex_float64::parts(to_bytes()).imag; }

std::string ComplexFloat64_::pretty_print() const {
    auto c = complex_float64::parts(to_bytes());
    return complex_float64::pretty_print(c.real, c.imag);
}

}  // namespace qel::layout_types
