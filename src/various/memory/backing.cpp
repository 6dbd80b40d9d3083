#include "various/memory/backing.hpp"

#include "fx/memory_store/mmap_store.hpp"

namespace qel::various::memory {

namespace ms = qel::fx::memory_store;

std::expected<Backing, std::string> acquire_process_stable_backing(std::span<const std::uint8_t, 16> owner,
                                                                   std::uint64_t size) {
    if (size == 0) return std::unexpected(std::string("backing size must be greater than zero"));
    auto r = ms::create_anonymous_mem_buffer_with_addr_iterative_resize_from_bytes(
        size, std::nullopt, std::span<const std::uint8_t>(owner), 100, 0.95);
    if (!r) return std::unexpected("native backing allocation failed: " + r.error().debug_text());
    return Backing{ms::entity_uid_text(r->uid), r->start_address, r->size};
}

}  // namespace qel::various::memory
