#pragma once
// Complex numbers of two doubles: header 99, the real part, the imaginary part (17 bytes, both
// parts little-endian and kept bit for bit: negative zeros, infinities, NaN payloads).
#include <array>
#include <cstdint>
#include <string>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::layout_types::complex_float64 {

inline constexpr std::uint8_t kHeader = 99;

struct Complex {
    double real = 0.0;
    double imag = 0.0;
};

std::array<std::uint8_t, 17> encode(double real, double imag) noexcept;
Complex parts(ValueBytes encoded) noexcept;

// "2j", "-0j", "(1+2j)", "(-0+1j)", "(nan+nanj)": a positive-zero real part is left out.
std::string pretty_print(double real, double imag);

// (a+bi) / (c+di) by Smith's method, each product and quotient rounded on its own; a divisor of
// zero (either sign) gives NaN + NaN i.
Complex divide_complex(double a, double b, double c, double d) noexcept;

// base ** exponent through the polar form; a zero base gives 1 for exponent 0, 0 for a positive
// real exponent and NaN + NaN i otherwise.
Complex power(Complex base, Complex exponent) noexcept;

}  // namespace qel::layout_types::complex_float64
