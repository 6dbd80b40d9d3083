#pragma once
// The process's graph store: from a Graph1 graph's BLAKE3 hash (bytes 9 to 40 of its value) to
// the bytes of the graph, so that any thread can turn a graph reference back into its graph.
// A graph enters only when added explicitly and stays, at the same address, until the process
// ends: the stored copies are only ever appended, never moved or freed.
//
// Each thread keeps its own table of the graphs it has seen (read without a lock); the process
// table behind a read-write lock answers the rest. An add copies the graph under the buffer
// mutex and then writes the process table: the lock order is buffer mutex, then process lock.
#include <array>
#include <cstdint>
#include <optional>

#include "layout_types/any0.hpp"

namespace qel::layout_types {

using Blake3Hash = std::array<std::uint8_t, 32>;

// The stored graph with that hash, as a handle to the stored bytes; none when it was never added.
std::optional<Graph1_> load_graph(const Blake3Hash& hash);

// Stores the graph under the hash its bytes carry (not recomputed). A graph already stored is
// not copied again; the calling thread's table learns its address.
void add_graph_to_store(const Graph1_& graph);

// The process table as a dict on the calling thread's shelf: "🗿-" and the hash's 64 lowercase
// hex digits to the stored address as a UInt64, in no defined order.
Dict_ list_local_process_graph_store();

}  // namespace qel::layout_types
