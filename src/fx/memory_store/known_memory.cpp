#include "fx/memory_store/known_memory.hpp"

#include <fmt/format.h>

#include "fx/memory_store/mmap_store.hpp"

namespace qel::fx::memory_store {

namespace {

// The readable ranges of an entry: a growable file mapping has address space reserved behind
// its file that cannot be read, so only its file regions count.
template <class F>
void for_each_readable_range(const MmapStoreEntry& e, F&& range) {
    std::visit(
        [&](const auto& kind) {
            using K = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<K, MmapFileBackedGrowable>) {
                for (const auto& h : kind.mmap_file_regions)
                    if (h) range(h->address, h->length);
            } else if (kind.handle) {
                range(kind.handle->address, kind.handle->length);
            }
        },
        e.kind);
}

}  // namespace

bool read_known_memory(std::uint64_t address, std::uint64_t at_least,
                       const std::function<void(layout_types::ValueBytes)>& read) {
    auto store = MMAP_STORE().lock_or_panic();
    for (const MmapStoreEntry& e : *store) {
        bool done = false;
        for_each_readable_range(e, [&](std::uint64_t start, std::uint64_t length) {
            if (done || address < start || address - start > length) return;
            const std::uint64_t available = length - (address - start);
            if (available < at_least) return;
            read({reinterpret_cast<const std::uint8_t*>(address), static_cast<std::size_t>(available)});
            done = true;
        });
        if (done) return true;
    }
    return false;
}

bool write_known_memory(std::uint64_t address, std::uint64_t length,
                        const std::function<void(std::span<std::uint8_t>)>& write) {
    // Every mapping of the store is read-write, the reservation behind a growable file aside,
    // which `for_each_readable_range` leaves out.
    auto store = MMAP_STORE().lock_or_panic();
    for (const MmapStoreEntry& e : *store) {
        bool done = false;
        for_each_readable_range(e, [&](std::uint64_t start, std::uint64_t region_length) {
            if (done || address < start || address - start > region_length) return;
            if (length > region_length - (address - start)) return;
            write({reinterpret_cast<std::uint8_t*>(address), static_cast<std::size_t>(length)});
            done = true;
        });
        if (done) return true;
    }
    return false;
}

std::string unknown_memory_text(std::string_view operation, std::uint64_t address, std::uint64_t length) {
    return fmt::format(
        "{}: the {} bytes at address {} do not lie in memory the system knows (a thread's shelf or scratch "
        "region, a memory-store mapping)",
        operation, length, address);
}

}  // namespace qel::fx::memory_store
