#include "qel_functions/fourier/fft.hpp"

#include "layout_types/layout_handle.hpp"
#include "various/fft/fft.hpp"

namespace qel::qel_functions::fourier {

namespace {

layout_types::Array_ transformed(const layout_types::Array_& array, bool inverse) {
    const auto encoded = various::fft::transform(array, inverse);
    const std::uint8_t* placed = layout_types::copy_to_shelf(encoded);
    return *layout_types::qel_value_from_pointer_no_copy(placed).narrow<layout_types::Array_>();
}

}  // namespace

layout_types::Array_ fft(const layout_types::Array_& array) { return transformed(array, false); }
layout_types::Array_ ifft(const layout_types::Array_& array) { return transformed(array, true); }

}  // namespace qel::qel_functions::fourier
