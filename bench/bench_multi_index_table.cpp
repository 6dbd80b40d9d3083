// Multi-index tables: building one, and looking rows up in place through a unique and a
// non-unique index (each lookup hashes the key once and probes the stored table).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "layout_types/inline_number.hpp"
#include "layout_types/multi_index_table.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;
namespace mem = qel::various::memory;

namespace {

Array_ rows(std::int64_t n) {
    std::vector<Any0_> out;
    for (std::int64_t i = 0; i < n; ++i) {
        const Any0_ cells[] = {int64_value(i), to_any0(qel::union_types::to_String("group " + std::to_string(i % 100)))};
        out.push_back(to_any0(mem::array_from_iter(cells)));
    }
    return mem::array_from_iter(out);
}

std::vector<IndexSpec> specs() {
    return {{IndexSelector::single("id"), IndexKind::Unique}, {IndexSelector::single("g"), IndexKind::NonUnique}};
}

}  // namespace

static void BM_BuildTable(benchmark::State& state) {
    const Array_ input = rows(state.range(0));
    const std::uint64_t saved = mem::get_shelf_allocator_frontier_this_thread();
    for (auto _ : state) {
        auto t = mit_build({"id", "g"}, specs(), input);
        benchmark::DoNotOptimize(t);
        state.PauseTiming();
        mem::set_shelf_allocator_frontier_and_clear_this_thread(saved);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildTable)->Arg(100'000);

static void BM_UniqueLookup(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    const MultiIndexTable_ t = *mit_build({"id", "g"}, specs(), rows(n));
    const IndexSelector id = IndexSelector::single("id");
    std::int64_t i = 0;
    for (auto _ : state) {
        auto r = mit_row_id_by(t, id, int64_value(i));
        benchmark::DoNotOptimize(r);
        i = (i + 7919) % n;
    }
}
BENCHMARK(BM_UniqueLookup)->Arg(100'000);

static void BM_NonUniqueLookup(benchmark::State& state) {
    const MultiIndexTable_ t = *mit_build({"id", "g"}, specs(), rows(state.range(0)));
    const IndexSelector g = IndexSelector::single("g");
    const Any0_ key = to_any0(qel::union_types::to_String("group 42"));
    for (auto _ : state) {
        auto r = mit_matching_row_ids_by_index(t, g, key);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_NonUniqueLookup)->Arg(100'000);
