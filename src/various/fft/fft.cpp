#include "various/fft/fft.hpp"

#include <fftw3.h>
#include <fmt/format.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/complex_float64.hpp"
#include "layout_types/element_adapters.hpp"

namespace qel::various::fft {

namespace {

using layout_types::Any0_;
using layout_types::Any0Variant;

// A plan is never destroyed: the cache lives as long as the process, and FFTW's destroy is
// not safe to run beside other threads' planning.
struct Plan {
    fftw_plan plan;
};

struct PlanKey {
    std::size_t length;
    bool inverse;
    bool operator==(const PlanKey&) const = default;
};
struct PlanKeyHash {
    std::size_t operator()(const PlanKey& k) const noexcept { return std::hash<std::size_t>{}(k.length * 2 + k.inverse); }
};

struct PlanCache {
    std::mutex mutex;
    std::unordered_map<PlanKey, std::shared_ptr<const Plan>, PlanKeyHash> plans;
};

PlanCache& fft_plans() {
    static PlanCache* cache = new PlanCache;  // never destroyed: threads may still use it at exit
    return *cache;
}

// In place and without alignment assumptions, so that any caller's buffer can run the plan
// through the thread-safe new-array execution.
std::shared_ptr<const Plan> make_plan(std::size_t n, bool inverse) {
    fftw_complex* scratch = fftw_alloc_complex(n);
    if (!scratch) panic("fft: out of memory while planning");
    fftw_plan p = fftw_plan_dft_1d(static_cast<int>(n), scratch, scratch, inverse ? FFTW_BACKWARD : FFTW_FORWARD,
                                   FFTW_ESTIMATE | FFTW_UNALIGNED);
    fftw_free(scratch);
    if (!p) panic(fmt::format("fft: no plan for length {}", n));
    return std::make_shared<const Plan>(Plan{p});
}

std::shared_ptr<const Plan> plan_for(std::size_t n, bool inverse) {
    PlanCache& cache = fft_plans();
    std::lock_guard lock(cache.mutex);
    auto [it, inserted] = cache.plans.try_emplace(PlanKey{n, inverse});
    if (inserted) {
        try {
            it->second = make_plan(n, inverse);
        } catch (...) {
            cache.plans.erase(it);
            throw;
        }
    }
    return it->second;
}

}  // namespace

std::vector<Complex> samples(const layout_types::Array_& array, std::string_view name) {
    // A sample of the wrong kind ends the transform with the adapter's text, as a panic.
    auto read = layout_types::fourier_samples(array.into_iter(), name);
    if (!read) panic(read.error());
    return std::move(*read);
}

void transform_samples(std::vector<Complex>& values, bool inverse) {
    const std::size_t n = values.size();
    if (n == 0) panic(fmt::format("{} requires a non-empty Array", operation_name(inverse)));
    if (n > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        panic(fmt::format("{}: {} samples are more than one transform takes", operation_name(inverse), n));
    std::shared_ptr<const Plan> plan = plan_for(n, inverse);
    // std::complex<double> has the layout of fftw_complex.
    auto* buffer = reinterpret_cast<fftw_complex*>(values.data());
    fftw_execute_dft(plan->plan, buffer, buffer);
    plan.reset();
    if (inverse) {
        const double r = 1.0 / static_cast<double>(n);
        for (auto& v : values) v = {v.real() * r, v.imag() * r};
    }
}

std::vector<std::uint8_t> encode_complex_array(std::span<const Complex> values) {
    const std::uint64_t payload = values.size() * 17;
    std::vector<std::uint8_t> out;
    if (payload < 256) {
        out = {40, static_cast<std::uint8_t>(payload)};
    } else {
        out.resize(9);
        out[0] = 41;
        std::memcpy(out.data() + 1, &payload, 8);
    }
    out.reserve(out.size() + payload);
    for (const auto& v : values) {
        auto e = layout_types::complex_float64::encode(v.real(), v.imag());
        out.insert(out.end(), e.begin(), e.end());
    }
    return out;
}

std::vector<std::uint8_t> transform(const layout_types::Array_& array, bool inverse) {
    auto values = samples(array, operation_name(inverse));
    transform_samples(values, inverse);
    return encode_complex_array(values);
}

std::size_t plan_count() {
    PlanCache& cache = fft_plans();
    std::lock_guard lock(cache.mutex);
    return cache.plans.size();
}

}  // namespace qel::various::fft
