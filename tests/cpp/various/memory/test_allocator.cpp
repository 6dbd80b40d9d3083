#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "fx/memory_store/mmap_store.hpp"
#include "layout_types/any1.hpp"
#include "layout_types/container_walkers.hpp"
#include "union_types/type_string.hpp"
#include "kit/panic.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/backing.hpp"
#include "various/memory/write.hpp"
#include "../../test_values.hpp"

using namespace qel::various::memory;

namespace {

// Runs fn on a thread of its own, so that it starts without a shelf.
void on_fresh_thread(const std::function<void()>& fn) {
    std::thread t([&] {
        try {
            fn();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "uncaught: " << e.what();
        }
    });
    t.join();
}

using test_values::panic_text;

std::uint64_t frontier() { return get_shelf_allocator_frontier_this_thread(); }

const char* kOutOfSpace = "The ShelfAllocator ran out of space. 💥💥";

}  // namespace

TEST(ShelfAllocator, FirstReservationOnAFreshThread) {
    on_fresh_thread([] {
        BufferControl c = get_buffer_control(Shelf::Default);
        ShelfAllocator* shelf = c.allocator.shelf();
        ASSERT_NE(shelf, nullptr);
        EXPECT_EQ(c.start, shelf->start + 24);
        EXPECT_EQ(c.end, c.start + 32);
        EXPECT_EQ(c.current, c.start);
        EXPECT_EQ(c.qel_value_start_ptr, c.start);
        EXPECT_EQ(c.total_data_shift, 0);
        EXPECT_EQ(shelf->frontier, shelf->start + 56);
        EXPECT_EQ(shelf->end - shelf->start, configured_thread_local_allocator_size_bytes());
        EXPECT_FALSE(shelf->open_ended_write_underway);

        // The entity: header 33, the "ShelfAllocator" token, ten random bytes.
        const std::uint8_t token[] = {0xe4, 0xd7, 0x46, 0x04, 0xd1};
        EXPECT_EQ(shelf->entity[0], 33);
        EXPECT_EQ(0, std::memcmp(&shelf->entity[1], token, 5));

        // Libraries loaded at run time rely on this layout of the record.
        auto* words = reinterpret_cast<const std::uint64_t*>(shelf);
        EXPECT_EQ(words[0], shelf->start);
        EXPECT_EQ(words[1], shelf->end);
        EXPECT_EQ(words[2], shelf->frontier);

        // The region is registered, owned by the allocator's entity.
        bool found = false;
        for (const auto& element : qel::layout_types::to_vec(qel::fx::memory_store::list_mmap_store())) {
            // An anonymous entry: header 45, the "MmapAnonymous" token, ten bytes, then its fields.
            auto b = qel::layout_types::to_Any0(element).to_bytes();
            std::vector<std::pair<std::string, qel::layout_types::Any0_>> fields;
            qel::layout_types::IteratorItemsDict1 items(qel::layout_types::dict_item_region_at(b.data() + 16));
            while (auto kv = items.next())
                fields.emplace_back(std::string(kv->first.narrow<qel::layout_types::String_>()->as_str()), kv->second);
            std::uint64_t start = 0;
            std::memcpy(&start, fields.at(0).second.to_bytes().data() + 1, 8);
            if (start != shelf->start) continue;
            found = true;
            const std::uint8_t anonymous[] = {0x47, 0xe9, 0x0e, 0xb3, 0xc3};
            EXPECT_EQ(0, std::memcmp(b.data() + 1, anonymous, 5));
            std::uint64_t end = 0;
            std::memcpy(&end, fields.at(1).second.to_bytes().data() + 1, 8);
            EXPECT_EQ(end, shelf->end);
            ASSERT_EQ(fields.size(), 3u);
            EXPECT_EQ(fields[2].first, "context");
            auto context = fields[2].second.to_bytes();
            EXPECT_TRUE(std::equal(context.begin(), context.end(), shelf->entity.begin(), shelf->entity.end()));
        }
        EXPECT_TRUE(found);

        // A reservation of nothing still keeps the 24 bytes in front of it.
        const std::uint64_t before = frontier();
        BufferControl z = get_buffer_control(Shelf::FixedSize(0));
        EXPECT_EQ(z.start, before + 24);
        EXPECT_EQ(z.end, z.start);
        EXPECT_EQ(frontier(), before + 24);
    });
}

TEST(ShelfAllocator, ReservationsUpToTheEnd) {
    on_fresh_thread([] {
        get_buffer_control(Shelf::Default);
        const std::uint64_t saved = frontier();
        const std::uint64_t end = borrow_shelf_allocator()->end;

        // Ending exactly at `end` is refused, and the frontier stays where the refusal put it.
        EXPECT_EQ(panic_text([&] { get_buffer_control(Shelf::FixedSize(end - saved - 24)); }), kOutOfSpace);
        EXPECT_EQ(frontier(), end);
        EXPECT_EQ(panic_text([] { get_buffer_control(Shelf::Default); }), kOutOfSpace);
        set_shelf_allocator_frontier_and_clear_this_thread(saved);

        BufferControl c = get_buffer_control(Shelf::FixedSize(end - saved - 25));
        EXPECT_EQ(c.end, end - 1);
        EXPECT_EQ(frontier(), end - 1);
        set_shelf_allocator_frontier_and_clear_this_thread(saved);

        // A size whose sum passes the top of the address space is out of space, and stays so.
        EXPECT_EQ(panic_text([] { get_buffer_control(Shelf::FixedSize(std::numeric_limits<std::uint64_t>::max())); }),
                  kOutOfSpace);
        EXPECT_GE(frontier(), end);
        EXPECT_EQ(panic_text([] { get_buffer_control(Shelf::Default); }), kOutOfSpace);
        set_shelf_allocator_frontier_and_clear_this_thread(saved);

        // A growth that reaches the end fails the same way.
        {
            auto shelf = borrow_shelf_allocator();
            shelf->frontier = end - 200;
        }
        BufferControl near = get_buffer_control(Shelf::Default);
        const std::uint8_t bytes[40] = {};
        EXPECT_EQ(panic_text([&] { write_raw(near, std::span<const std::uint8_t>(bytes)); }), kOutOfSpace);
        set_shelf_allocator_frontier_and_clear_this_thread(saved);
        EXPECT_EQ(get_buffer_control(Shelf::Default).start, saved + 24);
    });
}

TEST(ShelfAllocator, BorrowIsExclusiveAndReleasedByUnwinding) {
    on_fresh_thread([] {
        {
            auto held = borrow_shelf_allocator();
            EXPECT_EQ(panic_text([] { get_shelf_allocator(); }), "already borrowed: BorrowMutError");
            EXPECT_EQ(panic_text([] { get_buffer_control(Shelf::Default); }), "already borrowed: BorrowMutError");
        }
        // A panic that unwinds through the holder gives the borrow back.
        EXPECT_EQ(panic_text([] {
                      auto held = borrow_shelf_allocator();
                      qel::panic("boom");
                  }),
                  "boom");
        BufferControl c = get_buffer_control(Shelf::Default);
        EXPECT_EQ(c.end - c.start, 32u);

        // The raw access is released by adding 1, as a library loaded at run time does.
        ShelfAllocatorGetter getter = &get_shelf_allocator;
        ShelfAllocatorAccess a = getter();
        EXPECT_EQ(*a.borrow, -1);
        a.allocator->frontier += 8;
        *a.borrow += 1;
        EXPECT_EQ(get_buffer_control(Shelf::Default).start, c.end + 8 + 24);
    });
}

TEST(ShelfAllocator, GrowthMovesTheValueAndZeroesTheOldCopy) {
    on_fresh_thread([] {
        BufferControl c = get_buffer_control(Shelf::Default);
        const std::uint64_t old_start = c.start;
        const std::uint64_t reservation_end = frontier();
        std::vector<std::uint8_t> first(10, 0x11), second(40, 0x22);
        c = write_raw(c, std::span<const std::uint8_t>(first));
        c = write_raw(c, std::span<const std::uint8_t>(second));

        EXPECT_EQ(c.qel_value_start_ptr, reservation_end + 24);
        EXPECT_EQ(c.total_data_shift, static_cast<DataShift>(c.qel_value_start_ptr - old_start));
        EXPECT_EQ(c.end - c.qel_value_start_ptr, 3 * 32 + 128u);
        EXPECT_EQ(frontier(), reservation_end + 24 + 224);
        EXPECT_EQ(c.current - c.start, 50u);
        auto* p = reinterpret_cast<const std::uint8_t*>(c.start);
        EXPECT_EQ(p[0], 0x11);
        EXPECT_EQ(p[9], 0x11);
        EXPECT_EQ(p[10], 0x22);
        EXPECT_EQ(p[49], 0x22);
        auto* old = reinterpret_cast<const std::uint8_t*>(old_start);
        EXPECT_TRUE(std::all_of(old, old + 10, [](std::uint8_t b) { return b == 0; }));

        // Nothing reserved since: finishing gives the tail back.
        finalize_allocation(c);
        EXPECT_EQ(frontier(), c.current);
    });
}

TEST(ShelfAllocator, FinalizeGivesBackTheTailOnlyWhenLast) {
    on_fresh_thread([] {
        BufferControl a = get_buffer_control(Shelf::Default);
        a = write_raw(a, std::uint64_t{7});
        BufferControl b = get_buffer_control(Shelf::Default);
        const std::uint64_t after_b = frontier();
        finalize_allocation(a);
        EXPECT_EQ(frontier(), after_b);
        b = write_raw(b, std::uint8_t{1});
        finalize_allocation(b);
        EXPECT_EQ(frontier(), b.start + 1);
    });
}

// The path a handle takes to copy a value onto the shelf: a 32-byte reservation, a raw write of
// the bytes that grows it, then finishing.
TEST(ShelfAllocator, CopyOfAByteSliceOntoTheShelf) {
    on_fresh_thread([] {
        std::vector<std::uint8_t> value(300);
        for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<std::uint8_t>(i * 7);
        const std::uint64_t f0 = frontier();
        BufferControl c = get_buffer_control(Shelf::Default);
        EXPECT_EQ(c.start, f0 + 24);
        c = write_raw(c, std::span<const std::uint8_t>(value));
        finalize_allocation(c);
        EXPECT_EQ(frontier(), c.start + value.size());
        EXPECT_EQ(0, std::memcmp(reinterpret_cast<const void*>(c.start), value.data(), value.size()));
    });
}

TEST(ShelfAllocator, ResetZeroesWhatItReleases) {
    on_fresh_thread([] {
        get_buffer_control(Shelf::Default);
        const std::uint64_t saved = frontier();
        BufferControl c = get_buffer_control(Shelf::FixedSize(64));
        std::memset(reinterpret_cast<void*>(c.start), 0xAB, 64);
        set_shelf_allocator_frontier_and_clear_this_thread(saved);
        EXPECT_EQ(frontier(), saved);
        auto* p = reinterpret_cast<const std::uint8_t*>(saved);
        EXPECT_TRUE(std::all_of(p, p + 24 + 64, [](std::uint8_t b) { return b == 0; }));

        // A saved frontier above the current one raises it and zeroes nothing.
        BufferControl d = get_buffer_control(Shelf::FixedSize(8));
        std::memset(reinterpret_cast<void*>(d.start), 0xCD, 8);
        set_shelf_allocator_frontier_and_clear_this_thread(saved);  // back below d
        set_shelf_allocator_frontier_and_clear_this_thread(d.end + 100);
        EXPECT_EQ(frontier(), d.end + 100);

        // A frontier below the region is refused rather than handing out foreign memory.
        const std::uint64_t start = borrow_shelf_allocator()->start;
        EXPECT_NE(panic_text([&] { set_shelf_allocator_frontier_and_clear_this_thread(start - 1); }), "<no panic>");
        EXPECT_EQ(frontier(), d.end + 100);
    });
}

// A finished thread's region is not kept for ever: the next new thread takes it, with the
// frontier at the start and every page reading as zeros again (values that must outlive their
// thread are copied off the shelf first).
TEST(ShelfAllocator, AFinishedThreadsRegionIsTakenByTheNextThread) {
    std::uint64_t first_start = 0, written_at = 0;
    std::thread t([&] {
        BufferControl c = get_buffer_control(Shelf::Default);
        c = write_raw(c, std::string_view("left behind"));
        finalize_allocation(c);
        written_at = c.start;
        first_start = borrow_shelf_allocator()->start;
    });
    t.join();
    EXPECT_GE(pooled_shelf_regions(), 1u);
    std::thread u([&] {
        auto shelf = borrow_shelf_allocator();
        EXPECT_EQ(shelf->start, first_start);
        EXPECT_EQ(shelf->frontier, shelf->start);
        const std::vector<std::uint8_t> zeros(11, 0);
        EXPECT_EQ(0, std::memcmp(reinterpret_cast<const void*>(written_at), zeros.data(), zeros.size()));
    });
    u.join();
}

// Every outermost call scope gives back what the call left on the shelf; nested scopes do not,
// and a scope that finds the shelf borrowed at its end leaves the frontier alone.
TEST(ShelfCallScope, TheOutermostScopeMovesTheFrontierBack) {
    on_fresh_thread([] {
        {
            ShelfCallScope call;  // the shelf does not exist yet: made inside, back to its start
            reserve_on_shelf(100);
        }
        const std::uint64_t start = borrow_shelf_allocator()->start;
        EXPECT_EQ(frontier(), start);
        std::uint64_t inner_data = 0;
        {
            ShelfCallScope call;
            const std::uint64_t entry = frontier();
            {
                ShelfCallScope nested;
                inner_data = reserve_on_shelf(8).data_start;
                std::memset(reinterpret_cast<void*>(inner_data), 0xAB, 8);
            }
            EXPECT_EQ(frontier(), entry + SHELF_ALLOCATOR_CONTROL_BLOCK_SIZE + 8);  // nested: kept
        }
        EXPECT_EQ(frontier(), start);
        EXPECT_EQ(*reinterpret_cast<const std::uint64_t*>(inner_data), 0u);  // zeroed when released
        {
            ShelfAllocatorGuard held = borrow_shelf_allocator();
            const std::uint64_t before = held->frontier;
            {
                ShelfCallScope call;
                held->frontier += 64;
            }
            EXPECT_EQ(held->frontier, before + 64);  // borrowed at the end: untouched
            held->frontier = before;
        }
    });
}

// After the shelf ran out of space inside a call, the next call has its whole shelf again.
TEST(ShelfCallScope, ACallAfterRunningOutOfSpaceWorksAgain) {
    on_fresh_thread([] {
        std::uint64_t size = 0;
        {
            ShelfCallScope call;
            auto shelf = borrow_shelf_allocator();
            size = shelf->end - shelf->start;
        }
        {
            ShelfCallScope call;
            EXPECT_EQ(panic_text([&] { reserve_on_shelf(size); }), kOutOfSpace);
        }
        ShelfCallScope call;
        EXPECT_NO_THROW(reserve_on_shelf(1024));
    });
}

TEST(ScratchAllocator, CreatedOnRequestAndRefusesGrowthAndFinishing) {
    on_fresh_thread([] {
        auto scratch = borrow_scratch_allocator();
        EXPECT_EQ(scratch->current_write_head, scratch->start);
        EXPECT_FALSE(scratch->has_write_permission);
        EXPECT_EQ(scratch->entity[0], 33);
        const std::uint8_t token[] = {0xd4, 0x78, 0xd8, 0xb4, 0x31};
        EXPECT_EQ(0, std::memcmp(&scratch->entity[1], token, 5));
        EXPECT_NE(scratch->start, borrow_shelf_allocator()->start);  // a region of its own

        AllocatorRef ref(scratch.get());
        EXPECT_EQ(panic_text([&] { ref.resize(scratch->start, scratch->start, 10); }),
                  "not implemented: resize is not implemented for ScratchAllocator for now");
        const std::string fin = panic_text([&] { ref.finalize_allocation(0, 0, 0); });
        EXPECT_EQ(fin, "not implemented: finalize_allocation was called for " + scratch->debug_text() +
                           ". This is not implemented yet.");
        EXPECT_EQ(fin.rfind("not implemented: finalize_allocation was called for ScratchAllocator { start: ", 0), 0u);
    });
}

TEST(AllocatorRef, DebugTexts) {
    std::vector<std::uint8_t> v(5);
    EXPECT_EQ(AllocatorRef(LocalBuffer{}).debug_text(), "LocalBuffer");
    EXPECT_EQ(AllocatorRef(VecBuffer{&v}).debug_text(), "VecBuffer(len=5)");
    on_fresh_thread([] {
        auto shelf = borrow_shelf_allocator();
        const std::string text = AllocatorRef(shelf.get()).debug_text();
        const std::string head = "ShelfAllocator { start: " + std::to_string(shelf->start) +
                                 ", end: " + std::to_string(shelf->end) +
                                 ", open_ended_write_underway: false, frontier: " + std::to_string(shelf->frontier) +
                                 ", entity: ET.ShelfAllocator('🍃-";
        EXPECT_EQ(text.rfind(head, 0), 0u) << text;
        EXPECT_EQ(text.size(), head.size() + 20 + std::string("') }").size());
    });
}

TEST(ThreadLocalAllocatorSize, ParsesTheVariable) {
    constexpr std::uint64_t MiB = 1 << 20;
    struct Case {
        std::optional<std::string_view> raw;
        std::uint64_t bytes;
    };
    const Case ok[] = {
        {std::nullopt, 68'719'476'736ull},
        {" 128 ", 128 * MiB},
        {"+64", 64 * MiB},
        {"\t64\n", 64 * MiB},
        {"\u00a0\u3000256\u2029", 256 * MiB},   // Unicode white space is trimmed too
        {"\xff\xfe", 68'719'476'736ull},        // not UTF-8: as if unset
        {"17592186044415", 17592186044415ull * MiB},
    };
    for (const auto& c : ok) EXPECT_EQ(parse_thread_local_allocator_size_mib(c.raw), c.bytes) << *c.raw;

    const std::string name = "QEL_THREAD_LOCAL_ALLOCATOR_SIZE_MIB";
    EXPECT_EQ(panic_text([] { parse_thread_local_allocator_size_mib("63"); }),
              name + " must be at least 64 MiB, got 63");
    EXPECT_EQ(panic_text([] { parse_thread_local_allocator_size_mib("0"); }), name + " must be at least 64 MiB, got 0");
    for (std::string_view bad : {"64MiB", "-64", "", "+", "0x40", "  ", "++64", "6 4", "18446744073709551616",
                                 "17592186044416", " 12a "}) {
        EXPECT_EQ(panic_text([&] { parse_thread_local_allocator_size_mib(bad); }),
                  name + " must be a positive integer MiB value, got \"" + std::string(bad) + "\"")
            << bad;
    }
    EXPECT_EQ(panic_text([] { parse_thread_local_allocator_size_mib("6\n4"); }),
              name + " must be a positive integer MiB value, got \"6\\n4\"");
}

TEST(ThreadLocalAllocatorSize, KeptOnceAndFailsAgainAfterARefusal) {
    qel::kit::LazyCell<std::uint64_t> good;
    EXPECT_EQ(thread_local_allocator_size_from_cell(good, " 128 "), 128u << 20);
    EXPECT_EQ(thread_local_allocator_size_from_cell(good, "4096"), 128u << 20);

    qel::kit::LazyCell<std::uint64_t> refused;
    EXPECT_EQ(panic_text([&] { thread_local_allocator_size_from_cell(refused, "63"); }),
              "QEL_THREAD_LOCAL_ALLOCATOR_SIZE_MIB must be at least 64 MiB, got 63");
    EXPECT_NE(panic_text([&] { thread_local_allocator_size_from_cell(refused, "128"); }), "<no panic>");
    EXPECT_TRUE(refused.is_failed());
}

TEST(Backing, AcquireProcessStableBacking) {
    std::array<std::uint8_t, 16> owner{};
    owner[0] = 33;
    EXPECT_EQ(acquire_process_stable_backing(owner, 0).error(), "backing size must be greater than zero");

    auto b = acquire_process_stable_backing(owner, 1 << 20);
    ASSERT_TRUE(b.has_value()) << b.error();
    EXPECT_EQ(b->size, 1u << 20);
    EXPECT_EQ(b->id.rfind("ET.MmapAnonymous('🍃-", 0), 0u) << b->id;
    std::memset(reinterpret_cast<void*>(b->start), 1, b->size);  // readable and writable

    // Beyond any address space: every shrinking attempt fails, reported without any shelf.
    auto huge = acquire_process_stable_backing(owner, 1ull << 62);
    ASSERT_FALSE(huge.has_value());
    EXPECT_EQ(huge.error().rfind("native backing allocation failed: Error.MmapError(what=\"Failed to create anonymous "
                                 "mmap after max_resize_attempts\", original_desired_mem_size=4611686018427387904, "
                                 "final_attempted_mem_size=",
                                 0),
              0u)
        << huge.error();
}
