#include "qel_functions/fourier/fft.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "layout_types/layout_handle.hpp"
#include "various/fft/fft.hpp"

using namespace qel::layout_types;
namespace fourier = qel::qel_functions::fourier;

namespace {

Array_ int32_array(const std::vector<std::int32_t>& values) {
    std::vector<std::uint8_t> bytes{40, static_cast<std::uint8_t>(values.size() * 5)};
    for (auto v : values) {
        bytes.push_back(10);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
    }
    return *qel_value_from_pointer_no_copy(copy_to_shelf(bytes)).narrow<Array_>();
}

std::vector<std::uint8_t> bytes_of(const Array_& a) {
    const auto b = to_any0(a).to_bytes();
    return {b.begin(), b.end()};
}

}  // namespace

// The operations hand back the transform as an array value of its own on the shelf.
TEST(FftOperations, ResultIsAnArrayOnTheShelf) {
    const Array_ input = int32_array({1, 2, 3, 4});
    const Array_ forward = fourier::fft(input);
    EXPECT_EQ(bytes_of(forward), qel::various::fft::transform(input, false));
    EXPECT_EQ(to_any0(forward).variant(), Any0Variant::Array1);
    const Array_ back = fourier::ifft(forward);
    const auto encoded = bytes_of(back);
    ASSERT_EQ(encoded.size(), 2u + 4 * 17);
    for (int k = 0; k < 4; ++k) {
        double re, im;
        std::memcpy(&re, encoded.data() + 2 + 17 * k + 1, 8);
        std::memcpy(&im, encoded.data() + 2 + 17 * k + 9, 8);
        EXPECT_NEAR(re, k + 1, 1e-12);
        EXPECT_NEAR(im, 0.0, 1e-12);
    }
    // The input is left as it was.
    EXPECT_EQ(bytes_of(input).size(), 22u);
}
