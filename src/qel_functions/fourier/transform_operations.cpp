// fft and ifft as operations: the array goes to the process-wide transform, which reads each
// element as a complex number and answers an array of ComplexFloat64 values.
#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/fourier/fft.hpp"

QEL_COMPILED_METHOD(fft, 53238a6b111a12a62e77, df1a2d44504d2d7989ac, Array_, (Array_, v)) {
    return qel::qel_functions::fourier::fft(v);
}

QEL_COMPILED_METHOD(ifft, 9f55867cd9d8e856241d, b42f7ffe3244ccda35b6, Array_, (Array_, v)) {
    return qel::qel_functions::fourier::ifft(v);
}
