#include "various/memory/allocator.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <sys/syscall.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

#include "fx/log_store/log_store.hpp"
#include "fx/memory_store/mmap_store.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "various/memory/allocator_record.hpp"
#include "various/memory/backing.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace qel::various::memory {
namespace {

constexpr std::string_view kOutOfSpace = "The ShelfAllocator ran out of space. 💥💥";
constexpr std::string_view kSizeVariable = "QEL_THREAD_LOCAL_ALLOCATOR_SIZE_MIB";

// The thread-local slots: trivially destructible, so they can be read at any time; a thread
// that made a shelf also holds a `ShelfReturn`, which hands the region to the pool at its end.
struct ShelfSlot {
    ShelfAllocator* cell;
    std::int64_t borrow;
};
struct ScratchSlot {
    ScratchAllocator* cell;
    std::int64_t borrow;
};
constinit thread_local ShelfSlot LOCAL_SHELF_ALLOCATOR{nullptr, 0};
constinit thread_local ScratchSlot LOCAL_SCRATCHWORKSPACE_ALLOCATOR{nullptr, 0};

kit::LazyCell<std::uint64_t> THREAD_LOCAL_ALLOCATOR_SIZE_BYTES;

// Allocator records are never freed: cursors and libraries keep their addresses after the
// thread's slot is gone. Tell the leak checker that this is meant.
template <class T>
T* keep_for_the_process(T* record) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(record);
#endif
    return record;
}

// Resets a borrow counter that was taken for a creation which did not complete.
struct BorrowRollback {
    std::int64_t* borrow;
    bool done = false;
    ~BorrowRollback() {
        if (!done) *borrow = 0;
    }
};

struct Created {
    EntityUidBytes entity;
    Backing backing;
    std::uint64_t configured;
};

// Steps shared by both kinds: the type token, the entity, the size, the backing. None of them
// touches the shelf of this thread, which may be the one being created.
Created create_backing(std::string_view type_name, std::string_view failure_prefix) {
    auto token = fx::type_store_manager::get_or_generate_encoding(type_name);
    if (!token) panic_unwrap_err(kit::debug_str(token.error()));
    Created c{fx::memory_store::new_entity_uid_with_random_uid(*token), {}, 0};
    c.configured = configured_thread_local_allocator_size_bytes();
    auto backing = acquire_process_stable_backing(std::span<const std::uint8_t, 16>(c.entity), c.configured);
    if (!backing) panic(std::string(failure_prefix) + backing.error());
    c.backing = std::move(*backing);
    return c;
}

// A shelf with what its creation record tells: it is told again to every thread that takes the
// shelf from the pool, so each thread's shelf is announced once.
struct KeptShelf {
    ShelfAllocator* allocator;
    BackingId backing_id;
    std::uint64_t configured;
};

void announce(const KeptShelf& k) {
    ShelfAllocator* a = k.allocator;
    on_thread_local_allocator_created(
        {"shelf", &a->entity, k.backing_id, k.configured, a->end - a->start, a->start});
}

KeptShelf create_shelf_allocator() {
    Created c = create_backing("ShelfAllocator", "Failed to acquire shelf allocator backing: ");
    // The record lives as long as the region: cursors keep its address.
    auto* a = keep_for_the_process(new ShelfAllocator{c.backing.start, c.backing.start + c.backing.size, c.backing.start, false, c.entity});
    return {a, std::move(c.backing.id), c.configured};
}

// Shelves of finished threads, frontier at the start and pages given back. Never destroyed:
// threads may end during static destruction.
struct ShelfPool {
    std::mutex lock;
    std::vector<KeptShelf> free;
};
ShelfPool& shelf_pool() {
    static ShelfPool* pool = keep_for_the_process(new ShelfPool());
    return *pool;
}

std::optional<KeptShelf> take_pooled_shelf() {
    ShelfPool& pool = shelf_pool();
    std::lock_guard guard(pool.lock);
    if (pool.free.empty()) return std::nullopt;
    KeptShelf k = std::move(pool.free.back());
    pool.free.pop_back();
    return k;
}

// Held by every thread that has a shelf; hands the shelf to the pool when the thread ends. The
// main thread keeps its shelf: the process ends with it, and static destructors may still read
// values there.
struct ShelfReturn {
    std::optional<KeptShelf> kept;
    ~ShelfReturn();
};
thread_local ShelfReturn SHELF_RETURN;

ScratchAllocator* create_scratch_allocator() {
    Created c = create_backing("ScratchAllocator", "Failed to acquire scratch allocator backing: ");
    auto* a = keep_for_the_process(new ScratchAllocator{c.backing.start, c.backing.start, c.backing.start + c.backing.size, false, c.entity});
    on_thread_local_allocator_created(
        {"scratch", &a->entity, c.backing.id, c.configured, c.backing.size, c.backing.start});
    return a;
}

// Data start and new frontier of a reservation of n bytes at `frontier`; a sum past the top of
// the address space saturates, so it counts as past the end and stays there.
std::pair<std::uint64_t, std::uint64_t> next_reservation(std::uint64_t frontier, std::uint64_t n) {
    std::uint64_t data_start, new_frontier;
    if (__builtin_add_overflow(frontier, SHELF_ALLOCATOR_CONTROL_BLOCK_SIZE, &data_start) ||
        __builtin_add_overflow(data_start, n, &new_frontier))
        return {data_start, std::numeric_limits<std::uint64_t>::max()};
    return {data_start, new_frontier};
}

std::pair<std::uint64_t, std::uint64_t> reserve_on(ShelfAllocator& a, std::uint64_t n) {
    auto [data_start, new_frontier] = next_reservation(a.frontier, n);
    a.frontier = new_frontier;
    if (new_frontier >= a.end) panic(kOutOfSpace);
    return {data_start, new_frontier};
}

// Zeroes [lo, hi) of a private anonymous region. Large ranges hand whole pages back to the
// system instead, which reads them as zeros afterwards and does not keep them committed.
void zero_range(std::uint64_t lo, std::uint64_t hi) {
    if (hi <= lo) return;
    constexpr std::uint64_t kAdviseFrom = 1 << 20;
    auto* p = reinterpret_cast<std::uint8_t*>(lo);
    if (hi - lo >= kAdviseFrom) {
        const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        const std::uint64_t inner_lo = (lo + page - 1) / page * page;
        const std::uint64_t inner_hi = hi / page * page;
        if (::madvise(reinterpret_cast<void*>(inner_lo), inner_hi - inner_lo, MADV_DONTNEED) == 0) {
            std::memset(p, 0, inner_lo - lo);
            std::memset(reinterpret_cast<void*>(inner_hi), 0, hi - inner_hi);
            return;
        }
    }
    std::memset(p, 0, hi - lo);
}

// Decodes one UTF-8 character at s[i]; nothing when the bytes are not valid UTF-8.
std::optional<std::pair<char32_t, std::size_t>> decode_utf8(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return std::pair{char32_t(b0), std::size_t{1}};
    std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
    if (len == 0 || b0 > 0xF4 || i + len > s.size()) return std::nullopt;
    char32_t c = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (b & 0x3F);
    }
    if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return std::pair{c, len};
}

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::string ShelfAllocator::debug_text() const {
    return kit::DebugStruct("ShelfAllocator")
        .field("start", std::to_string(start))
        .field("end", std::to_string(end))
        .field("open_ended_write_underway", open_ended_write_underway ? "true" : "false")
        .field("frontier", std::to_string(frontier))
        .field("entity", fx::memory_store::entity_uid_text(entity))
        .finish();
}

std::string ScratchAllocator::debug_text() const {
    return kit::DebugStruct("ScratchAllocator")
        .field("start", std::to_string(start))
        .field("current_write_head", std::to_string(current_write_head))
        .field("end", std::to_string(end))
        .field("has_write_permission", has_write_permission ? "true" : "false")
        .field("entity", fx::memory_store::entity_uid_text(entity))
        .finish();
}

extern "C" ShelfAllocatorAccess get_shelf_allocator() {
    auto& slot = LOCAL_SHELF_ALLOCATOR;
    if (slot.borrow != 0) panic(kAlreadyBorrowed);
    // Borrowed during the creation too: a request from inside it is refused, not recursed into.
    slot.borrow = -1;
    if (!slot.cell) {
        BorrowRollback rollback{&slot.borrow};
        auto pooled = take_pooled_shelf();
        KeptShelf k = pooled ? std::move(*pooled) : create_shelf_allocator();
        slot.cell = k.allocator;
        SHELF_RETURN.kept = std::move(k);
        announce(*SHELF_RETURN.kept);
        rollback.done = true;
    }
    return {slot.cell, &slot.borrow};
}

std::optional<AllocatorSpan> shelf_allocator_span_this_thread() noexcept {
    const auto& slot = LOCAL_SHELF_ALLOCATOR;
    if (!slot.cell || slot.borrow != 0) return std::nullopt;
    return AllocatorSpan{slot.cell->start, slot.cell->frontier, slot.cell->end};
}

std::optional<AllocatorSpan> scratch_allocator_span_this_thread() noexcept {
    const auto& slot = LOCAL_SCRATCHWORKSPACE_ALLOCATOR;
    if (!slot.cell || slot.borrow != 0) return std::nullopt;
    return AllocatorSpan{slot.cell->start, slot.cell->current_write_head, slot.cell->end};
}

ScratchAllocatorAccess get_scratch_allocator() {
    auto& slot = LOCAL_SCRATCHWORKSPACE_ALLOCATOR;
    if (slot.borrow != 0) panic(kAlreadyBorrowed);
    slot.borrow = -1;
    if (!slot.cell) {
        BorrowRollback rollback{&slot.borrow};
        slot.cell = create_scratch_allocator();
        rollback.done = true;
    }
    return {slot.cell, &slot.borrow};
}

ShelfReservation reserve_on_shelf(std::uint64_t n) {
    ShelfAllocatorGuard shelf = borrow_shelf_allocator();
    auto [data_start, data_end] = reserve_on(*shelf, n);
    return {shelf.get(), data_start, data_end};
}

std::pair<std::uint64_t, DataShift> AllocatorRef::resize(std::uint64_t qel_value_start, std::uint64_t current,
                                                         std::uint64_t desired_size) const {
    switch (kind_) {
    case Kind::LocalBuffer: panic("not implemented: resize is not implemented for LocalBuffer");
    case Kind::VecBuffer: {
        auto* v = vec();
        v->resize(desired_size);
        return {desired_size, static_cast<DataShift>(reinterpret_cast<std::uint64_t>(v->data()) - qel_value_start)};
    }
    case Kind::ShelfAllocator: {
        // Growth acts through the record's address; the cursor holds no borrow.
        auto [data_start, new_frontier] = reserve_on(*shelf(), desired_size);
        const std::uint64_t n = current - qel_value_start;
        std::memcpy(reinterpret_cast<void*>(data_start), reinterpret_cast<const void*>(qel_value_start), n);
        std::memset(reinterpret_cast<void*>(qel_value_start), 0, n);
        return {desired_size, static_cast<DataShift>(data_start - qel_value_start)};
    }
    case Kind::ScratchAllocator:
        panic("not implemented: resize is not implemented for ScratchAllocator for now");
    }
    __builtin_unreachable();
}

void AllocatorRef::finalize_allocation(std::uint64_t slot_start, std::uint64_t written_data_end,
                                       std::uint64_t slot_end) const {
    switch (kind_) {
    case Kind::LocalBuffer: return;
    case Kind::VecBuffer: {
        auto* v = vec();
        const std::int64_t k = static_cast<std::int64_t>(written_data_end - slot_start);
        const std::uint64_t keep = k < 0 ? 0 : static_cast<std::uint64_t>(k);
        if (keep <= v->size()) v->resize(keep);
        return;
    }
    case Kind::ShelfAllocator: {
        // The tail comes back only while this reservation is still the last one.
        auto* a = shelf();
        if (a->frontier == slot_end) a->frontier = written_data_end;
        return;
    }
    case Kind::ScratchAllocator:
        panic("not implemented: finalize_allocation was called for " + debug_text() + ". This is not implemented yet.");
    }
}

std::string AllocatorRef::debug_text() const {
    switch (kind_) {
    case Kind::LocalBuffer: return "LocalBuffer";
    case Kind::VecBuffer: return "VecBuffer(len=" + std::to_string(vec()->size()) + ")";
    case Kind::ShelfAllocator: return shelf()->debug_text();
    case Kind::ScratchAllocator: return scratch()->debug_text();
    }
    __builtin_unreachable();
}

void set_shelf_allocator_frontier_and_clear_this_thread(std::uint64_t saved_frontier) {
    ShelfAllocatorGuard shelf = borrow_shelf_allocator();
    // A frontier below the region would hand out memory that is not the shelf's.
    if (saved_frontier < shelf->start)
        panic("💥 set_shelf_allocator_frontier_and_clear_this_thread: the saved frontier lies below the "
              "shelf's start 💥");
    const std::uint64_t old = shelf->frontier;
    shelf->frontier = saved_frontier;
    // After an out-of-space failure the old frontier lies past the region: zero only the region.
    if (saved_frontier < old) zero_range(saved_frontier, std::min(old, shelf->end));
}

namespace {
ShelfReturn::~ShelfReturn() {
    auto& slot = LOCAL_SHELF_ALLOCATOR;
    ShelfAllocator* a = slot.cell;
    // A shelf still borrowed at the thread's end is in an unknown state: leave it out of the pool.
    if (!kept || !a || slot.borrow != 0 || ::getpid() == static_cast<pid_t>(::syscall(SYS_gettid))) return;
    slot.cell = nullptr;
    // Every page goes back; the system reads them as zeros afterwards.
    if (::madvise(reinterpret_cast<void*>(a->start), a->end - a->start, MADV_DONTNEED) != 0)
        zero_range(a->start, std::min(a->frontier, a->end));
    a->frontier = a->start;
    a->open_ended_write_underway = false;
    ShelfPool& pool = shelf_pool();
    std::lock_guard guard(pool.lock);
    try {
        pool.free.push_back(std::move(*kept));
    } catch (...) {
        // No room to list it: the region stays reserved, as every region did before pooling.
    }
}
}  // namespace

std::size_t pooled_shelf_regions() noexcept {
    ShelfPool& pool = shelf_pool();
    std::lock_guard guard(pool.lock);
    return pool.free.size();
}

bool is_on_this_threads_shelf(const std::uint8_t* p) noexcept {
    const ShelfAllocator* a = LOCAL_SHELF_ALLOCATOR.cell;
    const auto at = reinterpret_cast<std::uint64_t>(p);
    return a && at >= a->start && at < a->end;
}

namespace {
constinit thread_local std::uint64_t SHELF_CALL_DEPTH = 0;
}  // namespace

ShelfCallScope::ShelfCallScope() noexcept : outermost_(SHELF_CALL_DEPTH++ == 0), saved_(0) {
    if (outermost_ && LOCAL_SHELF_ALLOCATOR.cell) saved_ = LOCAL_SHELF_ALLOCATOR.cell->frontier;
}

ShelfCallScope::~ShelfCallScope() {
    --SHELF_CALL_DEPTH;
    if (!outermost_) return;
    auto& slot = LOCAL_SHELF_ALLOCATOR;
    ShelfAllocator* a = slot.cell;
    if (!a || slot.borrow != 0) return;
    const std::uint64_t target = saved_ ? saved_ : a->start;
    const std::uint64_t old = a->frontier;
    if (old <= target) return;
    a->frontier = target;
    // After an out-of-space failure the old frontier lies past the region: zero only the region.
    zero_range(target, std::min(old, a->end));
}

std::uint64_t parse_thread_local_allocator_size_mib(std::optional<std::string_view> raw) {
    if (!raw) return DEFAULT_THREAD_LOCAL_ALLOCATOR_SIZE_BYTES;
    const std::string_view s = *raw;
    // Code points with their byte offsets; a value that is not UTF-8 counts as unset.
    std::size_t first = s.size(), last = 0;
    for (std::size_t i = 0; i < s.size();) {
        auto d = decode_utf8(s, i);
        if (!d) return DEFAULT_THREAD_LOCAL_ALLOCATOR_SIZE_BYTES;
        if (!is_white_space(d->first)) {
            if (first == s.size()) first = i;
            last = i + d->second;
        }
        i += d->second;
    }
    std::string_view t = first == s.size() ? std::string_view{} : s.substr(first, last - first);

    auto refuse = [&]() -> std::uint64_t {
        panic(std::string(kSizeVariable) + " must be a positive integer MiB value, got " + kit::debug_str(s));
    };
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    if (t.empty()) return refuse();
    std::uint64_t mib = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return refuse();
        if (__builtin_mul_overflow(mib, 10, &mib) || __builtin_add_overflow(mib, std::uint64_t(c - '0'), &mib))
            return refuse();
    }
    if (mib < MIN_THREAD_LOCAL_ALLOCATOR_SIZE_MIB)
        panic(std::string(kSizeVariable) + " must be at least " + std::to_string(MIN_THREAD_LOCAL_ALLOCATOR_SIZE_MIB) +
              " MiB, got " + std::to_string(mib));
    std::uint64_t bytes;
    if (__builtin_mul_overflow(mib, std::uint64_t{1} << 20, &bytes)) return refuse();
    return bytes;
}

std::uint64_t thread_local_allocator_size_from_cell(kit::LazyCell<std::uint64_t>& cell,
                                                    std::optional<std::string_view> raw) {
    return cell.get_or_init([&] { return parse_thread_local_allocator_size_mib(raw); });
}

std::uint64_t configured_thread_local_allocator_size_bytes() {
    if (auto* v = THREAD_LOCAL_ALLOCATOR_SIZE_BYTES.get()) return *v;
    const char* raw = std::getenv(kSizeVariable.data());
    return thread_local_allocator_size_from_cell(
        THREAD_LOCAL_ALLOCATOR_SIZE_BYTES, raw ? std::optional<std::string_view>(raw) : std::nullopt);
}

// The creation record ("ThreadLocalAllocatorCreated"), built in heap memory, never on the shelf
// being created, and only when the global level lets it through.
void on_thread_local_allocator_created(const AllocatorCreation& creation) noexcept {
    try {
        if (!allocator_creation_record_wanted(fx::log_store::global_log_level())) return;
        auto record = build_allocator_creation_record(creation, allocator_creation_context_now());
        fx::log_store::add_pre_enriched_log_bytes_at_level(2, std::move(record), kAllocatorCreationRecordLevel);
    } catch (const std::exception&) {
        // A record that cannot be built must not stop the allocator it announces.
    }
}

}  // namespace qel::various::memory
