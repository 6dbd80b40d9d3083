#pragma once
// The forward and inverse Fourier-transform operations: an array of numbers in, a new array of
// ComplexFloat64 values on the calling thread's shelf out (Array1 up to 15 elements, else
// Array2). Failures (an empty array, an element that is no number) are panics naming "fft" or
// "ifft".
#include "layout_types/any0.hpp"

namespace qel::qel_functions::fourier {

layout_types::Array_ fft(const layout_types::Array_& array);
layout_types::Array_ ifft(const layout_types::Array_& array);

}  // namespace qel::qel_functions::fourier
