#pragma once
// The log record that announces a new shelf or scratch region ("ThreadLocalAllocatorCreated"),
// so the address space each thread holds can be followed in the log store.
//
// It is built in a heap vector, never on the shelf: the shelf it announces is still being created.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "various/memory/allocator.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::various::memory {

// The token of the entity type "Event", fixed here so that creating an allocator never asks the
// type store.
inline constexpr EntityToken kEventEntityToken = {0xb4, 0xe8, 0x59, 0xda, 0xed};

// The record's log level.
inline constexpr double kAllocatorCreationRecordLevel = 2.0;

// Whether the record is logged at all under the global log level (nothing is built otherwise).
constexpr bool allocator_creation_record_wanted(double global_log_level) noexcept {
    return global_log_level <= kAllocatorCreationRecordLevel;
}

// What the record says about the creating thread and the moment.
struct AllocatorCreationContext {
    std::optional<std::string> thread_name;  // none: "<unnamed>"
    std::string debug_thread_id;             // "ThreadId(n)"
    double unix_seconds;                     // the current Unix time, with fraction
};

// The calling thread's name and identifier, and the current time.
AllocatorCreationContext allocator_creation_context_now();

// The complete encoding of the record entity: an Event entity with fields, in this order: "what",
// "allocator_kind", "thread_name", "debug_thread_id", "allocator_entity", "backing_id",
// "configured_virtual_bytes", "actual_virtual_bytes", "actual_virtual_mib", "start_address",
// "end_address", "timestamp", "level".
std::vector<std::uint8_t> build_allocator_creation_record(const AllocatorCreation& creation,
                                                          const AllocatorCreationContext& context);

}  // namespace qel::various::memory
