// Reading Nuv text: bytes of source per second for the kinds of text the system stores (records
// of strings and numbers, long string literals with a few escapes, deep containers).
#include <benchmark/benchmark.h>

#include <string>

#include "qel_functions/nuv/parser.hpp"
#include "various/memory/allocator.hpp"

using namespace qel::various::memory;

namespace {

void read_repeatedly(benchmark::State& state, const std::string& text) {
    const std::uint64_t saved = get_shelf_allocator_frontier_this_thread();
    for (auto _ : state) {
        auto v = qel::qel_functions::nuv::parse_nuv(text, false);
        benchmark::DoNotOptimize(v);
        state.PauseTiming();
        set_shelf_allocator_frontier_and_clear_this_thread(saved);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

static void BM_NuvRecords(benchmark::State& state) {
    std::string text = "[";
    for (int i = 0; i < 10'000; ++i)
        text += "{'name': 'item " + std::to_string(i) + "', 'count': " + std::to_string(i * 7) +
                ", 'ratio': " + std::to_string(i) + ".25, 'tags': ['a', 'b'], 'seen': True},\n";
    text += "]";
    read_repeatedly(state, text);
}
BENCHMARK(BM_NuvRecords);

static void BM_NuvLongStrings(benchmark::State& state) {
    std::string text = "[";
    for (int i = 0; i < 100; ++i) text += "'" + std::string(10'000, 'x') + "\\n\\t" + std::string(10'000, 'y') + "', ";
    text += "]";
    read_repeatedly(state, text);
}
BENCHMARK(BM_NuvLongStrings);

static void BM_NuvDeepNesting(benchmark::State& state) {
    const std::string text = std::string(4000, '[') + std::string(4000, ']');
    read_repeatedly(state, text);
}
BENCHMARK(BM_NuvDeepNesting);
