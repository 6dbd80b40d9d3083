#include "various/fft/fft.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/complex_float64.hpp"

using namespace qel::various::fft;
using namespace qel::layout_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

template <class T>
void put(Bytes& out, std::uint8_t header, T v) {
    out.push_back(header);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

// An Array1 or Array2 encoding around the payload.
Bytes array_of(const Bytes& payload) {
    Bytes out;
    if (payload.size() < 256) {
        out = {40, static_cast<std::uint8_t>(payload.size())};
    } else {
        out.push_back(41);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(payload.size() >> (8 * i)));
    }
    for (auto b : payload) out.push_back(b);
    return out;
}

Array_ array_at(const Bytes& encoded) {
    const auto v = encoded[0] == 40 ? Any0Variant::Array1 : Any0Variant::Array2;
    auto handle = encoded[0] == 40 ? Array1_::at(encoded.data()).bytes : Array2_::at(encoded.data()).bytes;
    return Array_::from_layout_handle(*Array_::member_of(v), handle.data());
}

Bytes int32_array(std::initializer_list<std::int32_t> values) {
    Bytes payload;
    for (auto v : values) put(payload, 10, v);
    return array_of(payload);
}

std::vector<Complex> naive_dft(const std::vector<Complex>& x, bool inverse) {
    const std::size_t n = x.size();
    std::vector<Complex> out(n);
    const double sign = inverse ? 1.0 : -1.0;
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t j = 0; j < n; ++j)
            out[k] += x[j] * std::polar(1.0, sign * 2 * std::numbers::pi * double(j * k % n) / double(n));
        if (inverse) out[k] /= double(n);
    }
    return out;
}

void expect_near(const std::vector<Complex>& got, const std::vector<Complex>& want, double tolerance = 1e-9) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_LE(std::abs(got[i] - want[i]), tolerance) << "element " << i;
}

std::string panic_text(const Bytes& encoded, bool inverse) {
    try {
        transform(array_at(encoded), inverse);
    } catch (const qel::Panic& p) {
        return p.message();
    }
    return "<no panic>";
}

}  // namespace

TEST(Fft, ForwardAndInverseOfOneToFour) {
    const Bytes input = int32_array({1, 2, 3, 4});
    const Bytes forward = transform(array_at(input), false);
    EXPECT_EQ(forward[0], 40);
    EXPECT_EQ(forward[1], 4 * 17);
    auto spectrum = samples(array_at(forward), "fft");
    expect_near(spectrum, {{10, 0}, {-2, 2}, {-2, 0}, {-2, -2}}, 1e-12);

    auto restored = samples(array_at(transform(array_at(forward), true)), "ifft");
    expect_near(restored, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, 1e-12);
}

TEST(Fft, SingleElementAndResultForms) {
    for (bool inverse : {false, true}) {
        auto one = samples(array_at(transform(array_at(int32_array({7})), inverse)), "fft");
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0], Complex(7, 0));
    }
    std::vector<Complex> fifteen(15, {1, 0}), sixteen(16, {1, 0});
    const Bytes short_form = encode_complex_array(fifteen), long_form = encode_complex_array(sixteen);
    EXPECT_EQ(short_form[0], 40);
    EXPECT_EQ(short_form[1], 255);
    EXPECT_EQ(short_form.size(), 2u + 255);
    EXPECT_EQ(long_form[0], 41);
    std::uint64_t n;
    std::memcpy(&n, long_form.data() + 1, 8);
    EXPECT_EQ(n, 272u);
    EXPECT_EQ(long_form.size(), 9u + 272);
    // A sixteen-element input arrives as an Array2 and reads back the same way.
    Bytes payload;
    for (int i = 0; i < 16; ++i) put(payload, 16, double(i));
    auto out = samples(array_at(transform(array_at(array_of(payload)), false)), "fft");
    EXPECT_NEAR(out[0].real(), 120, 1e-9);
}

TEST(Fft, MixedElementKindsAndOddLengths) {
    Bytes payload;
    put(payload, 10, std::int32_t{3});
    put(payload, 15, 1.5f);
    const auto complex_element = complex_float64::encode(-2, 0.25);
    payload.insert(payload.end(), complex_element.begin(), complex_element.end());
    put(payload, 11, std::int64_t{-9});
    put(payload, 9, std::int8_t{-1});
    const std::vector<Complex> values{{3, 0}, {1.5, 0}, {-2, 0.25}, {-9, 0}, {-1, 0}};
    const Bytes encoded = array_of(payload);
    const auto arr = array_at(encoded);
    expect_near(samples(arr, "fft"), values, 0);
    expect_near(samples(array_at(transform(arr, false)), "fft"), naive_dft(values, false));

    for (std::size_t n : {3u, 7u, 100u}) {
        std::vector<Complex> x;
        for (std::size_t i = 0; i < n; ++i) x.emplace_back(std::sin(double(i)), std::cos(3.0 * double(i)));
        for (bool inverse : {false, true}) {
            auto y = x;
            transform_samples(y, inverse);
            expect_near(y, naive_dft(x, inverse));
        }
    }
}

TEST(Fft, Failures) {
    EXPECT_EQ(panic_text(array_of({}), false), "fft requires a non-empty Array");
    EXPECT_EQ(panic_text(array_of({}), true), "ifft requires a non-empty Array");
    Bytes too_big;
    put(too_big, 14, std::uint64_t{1} << 63);
    // An integer sample beyond 64 signed bits is a broken invariant of the sample reader.
    EXPECT_EQ(panic_text(array_of(too_big), true), "called `Option::unwrap()` on a `None` value");
    // A string element is refused whatever its position; the message ends with its debug form.
    Bytes with_string;
    put(with_string, 10, std::int32_t{1});
    with_string.insert(with_string.end(), {17, 1, 'a'});
    EXPECT_THROW(transform(array_at(array_of(with_string)), false), qel::Panic);
}

TEST(Fft, PlansAreMadeOncePerLengthAndDirection) {
    std::vector<Complex> x(37, {1, 0});
    const std::size_t before = plan_count();
    transform_samples(x, false);
    EXPECT_EQ(plan_count(), before + 1);
    transform_samples(x, false);
    EXPECT_EQ(plan_count(), before + 1);
    transform_samples(x, true);
    EXPECT_EQ(plan_count(), before + 2);
}

TEST(Fft, ThreadsShareOnePlan) {
    std::vector<Complex> x;
    for (int i = 0; i < 64; ++i) x.emplace_back(i % 5, -i % 3);
    const auto want = naive_dft(x, false);
    std::vector<std::vector<Complex>> results(8, x);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&r] {
            for (int round = 0; round < 50; ++round) {
                auto y = r;
                transform_samples(y, false);
                if (round == 49) r = y;
            }
        });
    for (auto& t : threads) t.join();
    for (const auto& r : results) expect_near(r, want);
}
