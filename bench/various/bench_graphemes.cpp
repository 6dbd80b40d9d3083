// Cluster counting walks the whole text on every `len()`; this shows its cost per byte.
#include <benchmark/benchmark.h>

#include <string>

#include "union_types/type_string.hpp"
#include "various/graphemes.hpp"

namespace {

std::string text_of(bool mixed, std::size_t bytes) {
    const std::string unit = mixed ? "e\xCC\x81 caf\xC3\xA9 \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 ok\r\n"
                                   : "plain ascii text, line after line\n";
    std::string t;
    while (t.size() < bytes) t += unit;
    return t;
}

void BM_GraphemeCount(benchmark::State& state) {
    const std::string t = text_of(state.range(0) != 0, 64 * 1024);
    for (auto _ : state) benchmark::DoNotOptimize(qel::various::grapheme_count(t));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_GraphemeCount)->Arg(0)->Arg(1);

// The last cluster of texts of growing length: the walk keeps nothing per cluster, so only the
// time grows with the text (ASCII-only text is walked without the segmentation library).
void BM_LastCluster(benchmark::State& state) {
    const std::string t = text_of(state.range(1) != 0, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(qel::union_types::string_cluster_at(t, -1));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_LastCluster)->Args({1 << 16, 0})->Args({1 << 22, 0})->Args({1 << 16, 1})->Args({1 << 22, 1});

}  // namespace
