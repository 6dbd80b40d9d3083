// Running effects: the table look-up alone (every entry's token and a near miss of each), one
// cheap effect through `run`, and a Parallel of four on the reused composer threads.
#include <benchmark/benchmark.h>

#include <vector>

#include "fx/effect_dispatch/fx_handler_table.hpp"
#include "fx/effect_dispatch/run_effect.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace {

namespace mem = qel::various::memory;
namespace fxd = qel::fx::effect_dispatch;
using qel::layout_types::Any0_;

qel::layout_types::FXInstance_ sleep_zero() {
    return mem::FXInstanceMut(*qel::fx::type_store_manager::builtin_entity_type_token("Sleep"), mem::Shelf::Default)
        .add_field("duration", std::int32_t{0})
        .freeze();
}

// Tokens that differ from an entry's in the last byte and match none: the whole switch and
// comparisons run, nothing is called.
void BM_HandlerTableMiss(benchmark::State& state) {
    std::vector<std::array<std::uint8_t, 5>> misses;
    for (const auto& e : fxd::builtin_fx_entries()) {
        auto t = e.token;
        t[4] ^= 0x5a;
        bool taken = false;
        for (const auto& o : fxd::builtin_fx_entries()) taken = taken || o.token == t;
        if (!taken) misses.push_back(t);
    }
    const auto instance = sleep_zero();
    for (auto _ : state)
        for (const auto& t : misses) benchmark::DoNotOptimize(fxd::run_builtin_fx_handler(t.data(), instance));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(misses.size()));
}
BENCHMARK(BM_HandlerTableMiss);

void BM_RunSleepZero(benchmark::State& state) {
    const auto instance = sleep_zero();
    for (auto _ : state) {
        mem::ShelfCallScope scope;
        benchmark::DoNotOptimize(fxd::run_fx_instance(instance));
    }
}
BENCHMARK(BM_RunSleepZero);

void BM_ParallelOfFourOnReusedThreads(benchmark::State& state) {
    std::vector<Any0_> four(4, Any0_::from(sleep_zero()));
    const auto parallel =
        mem::FXInstanceMut(*qel::fx::type_store_manager::builtin_entity_type_token("Parallel"), mem::Shelf::Default)
            .add_field("fx", mem::array_from_iter(four))
            .freeze();
    for (auto _ : state) {
        mem::ShelfCallScope scope;
        benchmark::DoNotOptimize(fxd::run_fx_instance(parallel));
    }
}
BENCHMARK(BM_ParallelOfFourOnReusedThreads)->UseRealTime();

}  // namespace
