#pragma once
// Reports on the memory in which the calling thread builds values, and on the process's graph
// store.
#include "layout_types/any0.hpp"

namespace qel::fx::allocator {

// "thread_id", "scratch_allocator" and "shelf_allocator" of the calling thread, read before the
// report allocates anything: the report's own bytes lie after the reported frontier.
layout_types::Any0_ allocator_info();

// "local_process_graph_store" (the process-wide store's listing) and a "🧨 note".
layout_types::Any0_ list_graph_store();

// Always the error "AllocatorDataSnapshot" with "what": no snapshot of allocator data exists yet.
layout_types::Any0_ allocator_data_snapshot();

}  // namespace qel::fx::allocator
