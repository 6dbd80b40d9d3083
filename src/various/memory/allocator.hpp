#pragma once
// Per-thread allocators. Each thread owns a shelf: a bump region of reserved address space in
// which values are placed one after another by moving one frontier upwards. Nothing on the shelf
// is freed one by one; space comes back only when a caller that saved the frontier moves it down
// again (every outermost call from outside does, see `ShelfCallScope`). Regions stay mapped until
// the process ends; when a thread ends, its region (and record) go to a pool, pages given back,
// and the next new thread takes it instead of reserving another. Values that outlive a call or
// cross to another thread therefore never stay on a shelf: they are copied (`own_value`).
//
// Nothing here is locked: every allocator is touched only by its own thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/lazy_cell.hpp"

namespace qel::various::memory {

using EntityUidBytes = std::array<std::uint8_t, 16>;
// The signed distance by which a buffer moved.
using DataShift = std::int64_t;

// Every shelf reservation is preceded by this many bytes that nothing reads or writes.
inline constexpr std::uint64_t SHELF_ALLOCATOR_CONTROL_BLOCK_SIZE = 24;
inline constexpr std::uint64_t DEFAULT_THREAD_LOCAL_ALLOCATOR_SIZE_BYTES = 68'719'476'736ull;  // 64 GiB
inline constexpr std::uint64_t MIN_THREAD_LOCAL_ALLOCATOR_SIZE_MIB = 64;

// Libraries loaded at run time read and move `frontier` through this layout: the first three
// fields are `start`, `end`, `frontier`, each a little-endian u64.
struct ShelfAllocator {
    std::uint64_t start;
    std::uint64_t end;
    std::uint64_t frontier;
    bool open_ended_write_underway;
    EntityUidBytes entity;

    std::string debug_text() const;
};
static_assert(offsetof(ShelfAllocator, start) == 0 && offsetof(ShelfAllocator, end) == 8 &&
              offsetof(ShelfAllocator, frontier) == 16);

struct ScratchAllocator {
    std::uint64_t start;
    std::uint64_t current_write_head;
    std::uint64_t end;
    bool has_write_permission;
    EntityUidBytes entity;

    std::string debug_text() const;
};

// Exclusive access to this thread's allocator: the record and its borrow counter (0 free, -1
// borrowed). Release by adding 1 to the counter.
struct ShelfAllocatorAccess {
    ShelfAllocator* allocator;
    std::int64_t* borrow;
};
struct ScratchAllocatorAccess {
    ScratchAllocator* allocator;
    std::int64_t* borrow;
};

// Creates this thread's shelf on first use. Handed as a plain function address to libraries
// loaded at run time, which place values on the same shelf through it.
extern "C" ShelfAllocatorAccess get_shelf_allocator();
using ShelfAllocatorGetter = ShelfAllocatorAccess (*)();
ScratchAllocatorAccess get_scratch_allocator();

// The access as a guard that releases the borrow on every exit, unwinding included.
template <class Access>
class AllocatorGuard {
public:
    explicit AllocatorGuard(Access a) noexcept : a_(a) {}
    AllocatorGuard(const AllocatorGuard&) = delete;
    AllocatorGuard& operator=(const AllocatorGuard&) = delete;
    ~AllocatorGuard() { *a_.borrow += 1; }
    auto* operator->() const noexcept { return a_.allocator; }
    auto& operator*() const noexcept { return *a_.allocator; }
    auto* get() const noexcept { return a_.allocator; }

private:
    Access a_;
};
using ShelfAllocatorGuard = AllocatorGuard<ShelfAllocatorAccess>;
using ScratchAllocatorGuard = AllocatorGuard<ScratchAllocatorAccess>;
inline ShelfAllocatorGuard borrow_shelf_allocator() { return ShelfAllocatorGuard(get_shelf_allocator()); }
inline ScratchAllocatorGuard borrow_scratch_allocator() { return ScratchAllocatorGuard(get_scratch_allocator()); }

// Where this thread's shelf or scratch region stands (start, write position, end), read without
// creating or borrowing it: none when the thread never made it or it is borrowed right now.
struct AllocatorSpan {
    std::uint64_t start;
    std::uint64_t current;
    std::uint64_t end;
};
std::optional<AllocatorSpan> shelf_allocator_span_this_thread() noexcept;
std::optional<AllocatorSpan> scratch_allocator_span_this_thread() noexcept;

// The panic of a second borrow on the same thread.
inline constexpr std::string_view kAlreadyBorrowed = "already borrowed: BorrowMutError";

// Where a value goes when it goes on the shelf: a reservation of 32 bytes, or of n.
struct Shelf {
    std::uint64_t size;
    static const Shelf Default;
    static constexpr Shelf FixedSize(std::uint64_t n) noexcept { return Shelf{n}; }
};
inline constexpr Shelf Shelf::Default{32};

// A fixed byte range that the caller owns; it cannot grow.
struct LocalBuffer {};
// A growable byte vector lent for the duration of a write.
struct VecBuffer {
    std::vector<std::uint8_t>* vec;
};

// The allocator behind a cursor: a plain copyable value that owns nothing.
class AllocatorRef {
public:
    enum class Kind : std::uint8_t { LocalBuffer, VecBuffer, ShelfAllocator, ScratchAllocator };

    AllocatorRef(LocalBuffer) noexcept : kind_(Kind::LocalBuffer), target_(nullptr) {}
    AllocatorRef(VecBuffer v) noexcept : kind_(Kind::VecBuffer), target_(v.vec) {}
    AllocatorRef(ShelfAllocator* a) noexcept : kind_(Kind::ShelfAllocator), target_(a) {}
    AllocatorRef(ScratchAllocator* a) noexcept : kind_(Kind::ScratchAllocator), target_(a) {}

    Kind kind() const noexcept { return kind_; }
    std::vector<std::uint8_t>* vec() const noexcept {
        return kind_ == Kind::VecBuffer ? static_cast<std::vector<std::uint8_t>*>(target_) : nullptr;
    }
    ShelfAllocator* shelf() const noexcept {
        return kind_ == Kind::ShelfAllocator ? static_cast<ShelfAllocator*>(target_) : nullptr;
    }
    ScratchAllocator* scratch() const noexcept {
        return kind_ == Kind::ScratchAllocator ? static_cast<ScratchAllocator*>(target_) : nullptr;
    }

    // A buffer of desired_size bytes that begins with the bytes from qel_value_start up to
    // current; returns (its size, new first address - qel_value_start).
    std::pair<std::uint64_t, DataShift> resize(std::uint64_t qel_value_start, std::uint64_t current,
                                               std::uint64_t desired_size) const;
    // Gives back the buffer's tail beyond the written bytes where this kind allows.
    void finalize_allocation(std::uint64_t slot_start, std::uint64_t written_data_end,
                             std::uint64_t slot_end) const;

    std::string debug_text() const;

private:
    Kind kind_;
    void* target_;
};

// A new reservation of n bytes on this thread's shelf, 24 bytes past the frontier. Panics when
// the shelf runs out of space, leaving the frontier at or past the end.
struct ShelfReservation {
    ShelfAllocator* shelf;
    std::uint64_t data_start;
    std::uint64_t data_end;
};
ShelfReservation reserve_on_shelf(std::uint64_t n);

// This thread's frontier, to save before a computation and move back to afterwards.
inline std::uint64_t get_shelf_allocator_frontier_this_thread() { return borrow_shelf_allocator()->frontier; }
// Sets this thread's frontier to a saved value and zeroes everything it releases.
void set_shelf_allocator_frontier_and_clear_this_thread(std::uint64_t saved_frontier);

// Whether p lies in this thread's shelf region (false when the thread has none yet).
bool is_on_this_threads_shelf(const std::uint8_t* p) noexcept;

// One call from outside (Python, say) uses the shelf as scratch: the outermost of nested scopes
// on a thread notes the frontier on entry and moves it back there on exit, zeroing what it
// releases, so everything the call left on the shelf is given back. Whatever must outlive the
// call is copied off the shelf first (`own_value`). Nothing is released while the shelf is
// borrowed, and a shelf created during the call goes back to its start.
class ShelfCallScope {
public:
    ShelfCallScope() noexcept;
    ~ShelfCallScope();
    ShelfCallScope(const ShelfCallScope&) = delete;
    ShelfCallScope& operator=(const ShelfCallScope&) = delete;

private:
    bool outermost_;
    std::uint64_t saved_;  // 0: the thread had no shelf on entry
};

// Regions of finished threads waiting to be taken by new ones (for tests and reports).
std::size_t pooled_shelf_regions() noexcept;

// The region size in bytes, from QEL_THREAD_LOCAL_ALLOCATOR_SIZE_MIB, computed once per process.
// After a refusal every later call fails too.
std::uint64_t configured_thread_local_allocator_size_bytes();
// The rule itself: raw is the variable's bytes, or nothing when unset. Panics on a refusal.
std::uint64_t parse_thread_local_allocator_size_mib(std::optional<std::string_view> raw);
// The once-per-process computation over a given cell (the process uses its own).
std::uint64_t thread_local_allocator_size_from_cell(kit::LazyCell<std::uint64_t>& cell,
                                                    std::optional<std::string_view> raw);

// What a created allocator reports; handed to `on_thread_local_allocator_created`.
struct AllocatorCreation {
    std::string_view allocator_kind;  // "shelf" or "scratch"
    const EntityUidBytes* entity;
    std::string_view backing_id;
    std::uint64_t configured_virtual_bytes;
    std::uint64_t actual_virtual_bytes;
    std::uint64_t start_address;
};
// The hook where the creation record goes to the log store. Does nothing until the log store
// exists; it must never place anything on the shelf that is being created.
void on_thread_local_allocator_created(const AllocatorCreation& creation) noexcept;

}  // namespace qel::various::memory
