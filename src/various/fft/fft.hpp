#pragma once
// The discrete Fourier transform of an array of numbers, forward (unscaled) or inverse (scaled
// by 1/N), computed by FFTW. Plans are made once per length and direction for the whole process
// under one lock and then run by any number of threads at once, each on its own buffer.
#include <complex>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "layout_types/any0.hpp"

namespace qel::various::fft {

using Complex = std::complex<double>;

// "fft" forward, "ifft" inverse: the name failures are reported under.
inline std::string_view operation_name(bool inverse) noexcept { return inverse ? "ifft" : "fft"; }

// The samples of every element of the array, in order (`fourier_samples`): an integer through
// its signed 64-bit value, a float widened, a complex number whole. Any other element is a panic
// naming the operation.
std::vector<Complex> samples(const layout_types::Array_& array, std::string_view name);

// Transforms the samples in place; an empty vector is the panic "<name> requires a non-empty Array".
void transform_samples(std::vector<Complex>& samples, bool inverse);

// The encoding of an array of ComplexFloat64 values: Array1 (header 40, u8 length) when the
// payload is below 256 bytes (up to 15 elements), else Array2 (header 41, u64 length).
std::vector<std::uint8_t> encode_complex_array(std::span<const Complex> values);

// The transform of an array, as the encoding of the resulting array.
std::vector<std::uint8_t> transform(const layout_types::Array_& array, bool inverse);

// The number of plans made so far (each length and direction once).
std::size_t plan_count();

}  // namespace qel::various::fft
