// Building containers on the shelf: bytes per second of the finished values.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "various/memory/builders.hpp"

using namespace qel::various::memory;

static void BM_ArrayOfSmallIntegers(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    std::uint64_t saved = get_shelf_allocator_frontier_this_thread();
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        ArrayMut_ b = ArrayMut(Shelf::Default);
        for (std::int32_t i = 0; i < n; ++i) b = std::move(b).append(i);
        auto a = std::move(b).freeze();
        bytes += a.to_bytes().size();
        benchmark::DoNotOptimize(a);
        state.PauseTiming();
        set_shelf_allocator_frontier_and_clear_this_thread(saved);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ArrayOfSmallIntegers)->Arg(1'000'000);

static void BM_DictOfShortKeys(benchmark::State& state) {
    const auto n = state.range(0);
    std::vector<std::string> keys;
    for (std::int64_t i = 0; i < n; ++i) keys.push_back("k" + std::to_string(i));
    std::uint64_t saved = get_shelf_allocator_frontier_this_thread();
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        DictMut_ b = DictMut(Shelf::Default);
        for (std::int64_t i = 0; i < n; ++i) b = std::move(b).insert(std::string_view(keys[i]), i);
        auto d = std::move(b).freeze();
        bytes += d.to_bytes().size();
        benchmark::DoNotOptimize(d);
        state.PauseTiming();
        set_shelf_allocator_frontier_and_clear_this_thread(saved);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_DictOfShortKeys)->Arg(100'000);
