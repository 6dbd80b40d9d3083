// Method lookups on the path of every compiled call: a store of 2,068 rows (the size of the full
// code base) found through the radix index against the same store with its index absent (two
// rows share their first ten UID bytes), where every lookup scans the rows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "fx/codebase_manager/method_dispatch_store.hpp"

namespace cm = qel::fx::codebase_manager;

namespace {

constexpr std::size_t kRows = 2068;

std::vector<cm::MethodRow> rows(bool with_clash) {
    std::mt19937_64 rng(7);
    std::vector<cm::MethodRow> out;
    for (std::size_t i = 0; i < kRows; ++i) {
        std::array<std::uint8_t, 28> id{};
        id[0] = 34;
        for (int b = 6; b < 16; ++b) id[b] = static_cast<std::uint8_t>(rng());
        if (with_clash && i == kRows - 1) std::memcpy(id.data() + 6, out.front().first.bytes.data() + 6, 10), id[27] = 1;
        out.emplace_back(cm::MethodID::snapshot(id), cm::CompiledMethod{static_cast<std::uint32_t>(i % 1197), nullptr});
    }
    return out;
}

void lookups(benchmark::State& state, bool with_clash) {
    const auto table = rows(with_clash);
    cm::MethodDispatchStore store{[&] { return table; }};
    std::vector<cm::MethodID> probes;
    for (std::size_t i = 0; i < table.size(); i += 7) probes.push_back(table[i].first);
    for (auto _ : state)
        for (const auto& id : probes) benchmark::DoNotOptimize(store.get(id));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(probes.size()));
}

void BM_MethodLookupThroughIndex(benchmark::State& state) { lookups(state, false); }
void BM_MethodLookupByScan(benchmark::State& state) { lookups(state, true); }

}  // namespace

BENCHMARK(BM_MethodLookupThroughIndex);
BENCHMARK(BM_MethodLookupByScan);
