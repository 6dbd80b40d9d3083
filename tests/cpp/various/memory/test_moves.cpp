#include "various/memory/moves.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "various/memory/allocator.hpp"

using namespace qel::various::memory;
using namespace qel::layout_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

template <class F>
void on_fresh_thread(F&& f) {
    std::thread t(std::forward<F>(f));
    t.join();
}

Bytes bytes_of(const Any0_& a) {
    auto b = a.to_bytes();
    return Bytes(b.begin(), b.end());
}

}  // namespace

TEST(Moves, CompactingMovesTheValueDownToTheSavedFrontier) {
    on_fresh_thread([] {
        std::uint64_t saved = get_shelf_allocator_frontier_this_thread();
        const Bytes s = {17, 3, 'a', 'b', 'c'};
        Any0_ copy = qel_value_from_pointer(s.data());  // lands 24 bytes past the saved frontier
        ASSERT_EQ(reinterpret_cast<std::uint64_t>(*copy.ptr_to_data()), saved + 24);
        Any0_ moved = compact_value_to_shelf_frontier_this_thread(copy, saved);
        EXPECT_EQ(reinterpret_cast<std::uint64_t>(*moved.ptr_to_data()), saved);  // overlapping move
        EXPECT_EQ(bytes_of(moved), s);
        EXPECT_EQ(get_shelf_allocator_frontier_this_thread(), saved + s.size());
        // The next value starts 24 bytes past the compacted one.
        Any0_ next = qel_value_from_pointer(s.data());
        EXPECT_EQ(reinterpret_cast<std::uint64_t>(*next.ptr_to_data()), saved + s.size() + 24);
    });
}

TEST(Moves, InlineValuesOnlyResetTheFrontier) {
    on_fresh_thread([] {
        std::uint64_t saved = get_shelf_allocator_frontier_this_thread();
        const Bytes s = {17, 1, 'x'};
        qel_value_from_pointer(s.data());
        const Bytes i32 = {10, 1, 0, 0, 0};
        Any0_ v = qel_value_from_pointer_no_copy(i32.data());
        Any0_ same = compact_value_to_shelf_frontier_this_thread(v, saved);
        EXPECT_EQ(bytes_of(same), i32);
        EXPECT_EQ(get_shelf_allocator_frontier_this_thread(), saved);
    });
}
