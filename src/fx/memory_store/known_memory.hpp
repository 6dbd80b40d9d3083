#pragma once
// Reading raw memory by address only where the system knows the memory is there: a thread's
// shelf or scratch region, or a mapping of the memory store. The debugging operations that take
// a number as an address go through here, so a wrong number is refused instead of crashing the
// process or showing memory that holds no value.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "layout_types/layout_handle.hpp"

namespace qel::fx::memory_store {

// Calls `read` with the bytes from `address` to the end of the readable region that holds it,
// while the region cannot go away, when at least `at_least` of them lie inside that region;
// returns false (and calls nothing) otherwise. `read` must not create regions (a thread's
// first shelf does) or wait for other threads.
bool read_known_memory(std::uint64_t address, std::uint64_t at_least,
                       const std::function<void(layout_types::ValueBytes)>& read);

// Calls `write` with the `length` bytes at `address` while the region cannot go away, when all of
// them lie inside one writable mapping of the memory store; returns false (and calls nothing)
// otherwise. The same limits on `write` as on `read`.
bool write_known_memory(std::uint64_t address, std::uint64_t length,
                        const std::function<void(std::span<std::uint8_t>)>& write);

// The failure text for memory outside every known region.
std::string unknown_memory_text(std::string_view operation, std::uint64_t address, std::uint64_t length);

}  // namespace qel::fx::memory_store
