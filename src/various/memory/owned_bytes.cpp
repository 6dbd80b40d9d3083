#include "various/memory/owned_bytes.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "various/memory/allocator.hpp"

namespace qel::various::memory {

class OwnedBytes {
public:
    std::atomic<std::int64_t> refs;
    std::size_t size;
    // Keeps the bytes 16-aligned, like the start of any heap block.
    alignas(16) std::uint8_t data[];
};

namespace {

// Live blocks by the address of their first byte. Values are copied here rarely compared with
// the work of making them, so one lock is enough.
struct Registry {
    std::mutex lock;
    std::map<std::uintptr_t, OwnedBytes*> by_start;
    std::size_t bytes = 0;
};

Registry& registry() {
    // Never destroyed: blocks may be released by objects that outlive static destruction.
    static Registry* r = new Registry();
    return *r;
}

// The block whose bytes contain p, with one more reference; null when p lies in none.
OwnedBytes* retain_containing(const std::uint8_t* p) noexcept {
    Registry& r = registry();
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    std::lock_guard guard(r.lock);
    auto it = r.by_start.upper_bound(a);
    if (it == r.by_start.begin()) return nullptr;
    --it;
    OwnedBytes* b = it->second;
    if (a >= it->first + b->size) return nullptr;
    // A block whose last reference is being given back is as good as gone.
    std::int64_t n = b->refs.load(std::memory_order_relaxed);
    do {
        if (n <= 0) return nullptr;
    } while (!b->refs.compare_exchange_weak(n, n + 1, std::memory_order_relaxed));
    return b;
}

// A block of `size` bytes, not yet listed: its bytes are written before anyone may find it.
OwnedBytes* unlisted_block(std::size_t size) {
    void* raw = std::malloc(sizeof(OwnedBytes) + size);
    if (!raw) throw std::bad_alloc();
    auto* b = ::new (raw) OwnedBytes;
    b->refs.store(1, std::memory_order_relaxed);
    b->size = size;
    return b;
}

void free_unlisted(OwnedBytes* b) noexcept {
    b->~OwnedBytes();
    std::free(b);
}

// Lists a written block; frees it when the listing cannot be made.
OwnedBytes* listed(OwnedBytes* b) {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    try {
        r.by_start.emplace(reinterpret_cast<std::uintptr_t>(b->data), b);
    } catch (...) {
        free_unlisted(b);
        throw;
    }
    r.bytes += b->size;
    return b;
}

OwnedBytes* new_block(layout_types::ValueBytes bytes) {
    OwnedBytes* b = unlisted_block(bytes.size());
    std::memcpy(b->data, bytes.data(), bytes.size());
    return listed(b);
}

}  // namespace

OwnedValue own_value(const layout_types::Any0_& value) {
    auto p = value.ptr_to_data();
    if (!p) return {value, nullptr};
    // Most values handed out were just made on this thread's shelf: no block can hold them.
    if (!is_on_this_threads_shelf(*p)) {
        if (OwnedBytes* b = retain_containing(*p)) return {value, b};
    }
    OwnedBytes* b = new_block(value.to_bytes());
    layout_types::Any0_ rebased = value;
    const std::uint8_t* at = b->data;
    std::memcpy(rebased.handle.data() + 1, &at, sizeof at);
    return {rebased, b};
}

OwnedValue own_unsized_bytes(layout_types::Any0Variant layout, layout_types::ValueBytes bytes) {
    OwnedBytes* b = new_block(bytes);
    layout_types::Any0_ value{};
    value.variant_number = static_cast<std::uint8_t>(layout);
    value.handle[0] = 255;
    const std::uint8_t* at = b->data;
    std::memcpy(value.handle.data() + 1, &at, sizeof at);
    return {value, b};
}

OwnedValue own_written_value(std::size_t size, void (*write)(std::uint8_t* data, void* context), void* context) {
    OwnedBytes* b = unlisted_block(size);
    try {
        write(b->data, context);
    } catch (...) {
        free_unlisted(b);
        throw;
    }
    b = listed(b);
    return {layout_types::qel_value_from_pointer_no_copy(b->data), b};
}

void retain(OwnedBytes* block) noexcept {
    if (block) block->refs.fetch_add(1, std::memory_order_relaxed);
}

void release(OwnedBytes* block) noexcept {
    if (!block || block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    Registry& r = registry();
    {
        std::lock_guard guard(r.lock);
        r.by_start.erase(reinterpret_cast<std::uintptr_t>(block->data));
        r.bytes -= block->size;
    }
    block->~OwnedBytes();
    std::free(block);
}

OwnedBytesCount owned_bytes_count() noexcept {
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    return {r.by_start.size(), r.bytes};
}

}  // namespace qel::various::memory
