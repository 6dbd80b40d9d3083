#pragma once
// The process-stable memory behind a thread's allocators: one anonymous region from the memory
// mapping store, reserved address space that is never given back.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace qel::various::memory {

// The text form of the UID under which the memory store registered the region.
using BackingId = std::string;

struct Backing {
    BackingId id;
    std::uint64_t start = 0;
    std::uint64_t size = 0;  // may be less than requested: the store shrinks on refusal
};

// owner: the 16-byte entity UID of the allocator that will own the region. The error text is
// built in heap memory: this runs while the calling thread's shelf is being created.
std::expected<Backing, std::string> acquire_process_stable_backing(std::span<const std::uint8_t, 16> owner,
                                                                   std::uint64_t size);

}  // namespace qel::various::memory
