// Printing nested wrappers: each level's content is read in place, so the cost per byte of
// input stays flat as the nesting deepens.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "layout_types/any0.hpp"
#include "various/bytes_to_qel_value.hpp"

namespace {

// `levels` Value wrappers around a 100-byte string.
std::vector<std::uint8_t> nested_values(std::size_t levels) {
    std::vector<std::uint8_t> b = {17, 100};
    b.resize(102, 'x');
    for (std::size_t i = 0; i < levels; ++i) {
        std::vector<std::uint8_t> outer = {6, 13};
        const std::uint64_t n = b.size();
        for (int k = 0; k < 6; ++k) outer.push_back(static_cast<std::uint8_t>(n >> (8 * k)));
        outer.insert(outer.end(), b.begin(), b.end());
        b.swap(outer);
    }
    return b;
}

void BM_PrintNestedValues(benchmark::State& state) {
    const auto bytes = nested_values(static_cast<std::size_t>(state.range(0)));
    const auto value = qel::various::decode_qel_value_layout(bytes);
    if (!value) {
        state.SkipWithError(value.error().c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(qel::layout_types::pretty_print_form(*value));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PrintNestedValues)->Arg(10)->Arg(100)->Arg(900);

}  // namespace
