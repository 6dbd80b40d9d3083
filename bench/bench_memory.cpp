// Reservations on the shelf and raw writes through the cursor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "various/memory/write.hpp"

using namespace qel::various::memory;

namespace {

// Puts the frontier back by hand every so often, so that a long run stays in a few pages.
struct FrontierRewind {
    std::uint64_t saved = borrow_shelf_allocator()->frontier;
    int count = 0;
    void tick() {
        if (++count == 1024) {
            count = 0;
            borrow_shelf_allocator()->frontier = saved;
        }
    }
};

void BM_ShelfReservationDefault(benchmark::State& state) {
    FrontierRewind rewind;
    for (auto _ : state) {
        BufferControl c = get_buffer_control(Shelf::Default);
        benchmark::DoNotOptimize(c.start);
        rewind.tick();
    }
}
BENCHMARK(BM_ShelfReservationDefault);

// A small value: a header code and a u64, then finishing; bytes per second of values written.
void BM_ShelfSmallValue(benchmark::State& state) {
    FrontierRewind rewind;
    for (auto _ : state) {
        BufferControl c = get_buffer_control(Shelf::Default);
        c = write_raw(c, std::uint8_t{14});
        c = write_raw(c, std::uint64_t{42});
        finalize_allocation(c);
        benchmark::DoNotOptimize(c.current);
        rewind.tick();
    }
    state.SetBytesProcessed(state.iterations() * 9);
}
BENCHMARK(BM_ShelfSmallValue);

// Many small raw writes into one growing value on the shelf.
void BM_CursorWriteU64Stream(benchmark::State& state) {
    const std::int64_t n = state.range(0);
    FrontierRewind rewind;
    for (auto _ : state) {
        BufferControl c = get_buffer_control(Shelf::Default);
        for (std::int64_t i = 0; i < n; ++i) c = write_raw(c, static_cast<std::uint64_t>(i));
        finalize_allocation(c);
        benchmark::DoNotOptimize(c.current);
        borrow_shelf_allocator()->frontier = rewind.saved;
    }
    state.SetBytesProcessed(state.iterations() * n * 8);
}
BENCHMARK(BM_CursorWriteU64Stream)->Arg(16)->Arg(1024);

// Short byte strings through a vector cursor.
void BM_VecCursorWriteBytes(benchmark::State& state) {
    std::vector<std::uint8_t> v;
    const std::uint8_t payload[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (auto _ : state) {
        BufferControl c = get_buffer_control(v);
        for (int i = 0; i < 64; ++i) c = write_raw(c, std::span<const std::uint8_t>(payload));
        finalize_allocation(c);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetBytesProcessed(state.iterations() * 64 * 16);
}
BENCHMARK(BM_VecCursorWriteBytes);

}  // namespace
