#include "various/memory/moves.hpp"

#include <cstring>

#include "various/memory/allocator.hpp"

namespace qel::various::memory {

using layout_types::Any0_;

Any0_ move_value_to_new_frontier(const Any0_& value, std::uint64_t destination) {
    if (value.is_inline()) return value;
    layout_types::ValueBytes b = value.to_bytes();
    auto* dst = reinterpret_cast<std::uint8_t*>(destination);
    std::memmove(dst, b.data(), b.size());
    return layout_types::qel_value_from_pointer_no_copy(dst);
}

Any0_ compact_value_to_shelf_frontier_this_thread(const Any0_& value, std::uint64_t saved_frontier) {
    auto shelf = borrow_shelf_allocator();
    if (!value.ptr_to_data()) {
        shelf->frontier = saved_frontier;
        return value;
    }
    Any0_ moved = move_value_to_new_frontier(value, saved_frontier);
    shelf->frontier = saved_frontier + moved.to_bytes().size();
    return moved;
}

}  // namespace qel::various::memory
