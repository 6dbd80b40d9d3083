#pragma once
// Moving a finished value down to a frontier saved before the computation that made it, so that
// everything the computation left above is released at once.
#include <cstdint>

#include "layout_types/any0.hpp"

namespace qel::various::memory {

// Moves the value's bytes to `destination` (the ranges may overlap) and returns a handle read in
// place there; a value held inline in its handle comes back unchanged. The frontier is not touched.
layout_types::Any0_ move_value_to_new_frontier(const layout_types::Any0_& value, std::uint64_t destination);

// Moves a freshly computed value down to a frontier saved earlier on this thread and sets the
// frontier just past it (only to the saved frontier for a value held inline). Unlike a reset,
// the bytes released above are left as they are.
layout_types::Any0_ compact_value_to_shelf_frontier_this_thread(const layout_types::Any0_& value,
                                                                 std::uint64_t saved_frontier);

}  // namespace qel::various::memory
