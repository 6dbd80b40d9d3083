#pragma once
// Per-thread memory reports around user-code jobs. While the process-wide switch is on, the
// user-code worker offers a picture of its shelf and scratch region to a bounded channel just
// before and just after each job, without waiting; the collector thread
// "qel-thread-memory-telemetry" keeps the last 10 per thread. While the switch is off a report
// returns at once and touches no thread-local state.
#include <atomic>
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "kit/async/channel.hpp"
#include "kit/lazy_cell.hpp"
#include "kit/poison_mutex.hpp"

namespace qel::fx::runtime {

enum class ThreadMemoryReason : std::uint8_t { user_code_start = 0, user_code_end = 1, manual = 2 };
std::string_view thread_memory_reason_name(ThreadMemoryReason reason) noexcept;

inline constexpr std::size_t kThreadMemoryEventCapacity = 4096;
inline constexpr std::size_t kThreadMemoryHistory = 10;

// One allocator as the reporting thread saw it; all zero when not present.
struct AllocatorView {
    bool present = false;
    std::uint64_t start = 0;
    std::uint64_t current = 0;
    std::uint64_t end = 0;
};

struct ThreadMemoryEvent {
    std::uint64_t thread_id = 0;    // the memory-thread id of the reporting thread
    std::uint64_t observed_at = 0;  // wall-clock milliseconds since the Unix epoch
    std::uint64_t sequence = 0;     // the thread's own count, first event 1
    ThreadMemoryReason reason = ThreadMemoryReason::manual;
    AllocatorView shelf{};
    AllocatorView scratch{};
};

struct ThreadMemoryThreadEvents {
    std::uint64_t id = 0;
    std::vector<ThreadMemoryEvent> events{};  // oldest first
};

using ThreadMemoryHistoryMap = boost::unordered_flat_map<std::uint64_t, std::deque<ThreadMemoryEvent>>;

extern std::atomic<std::uint64_t> NEXT_THREAD_MEMORY_ID;  // first id 1
extern kit::PoisonMutex<ThreadMemoryHistoryMap>& THREAD_MEMORY_EVENTS;
extern std::atomic<std::uint64_t> THREAD_MEMORY_EVENTS_DROPPED;
extern std::atomic<bool> THREAD_MEMORY_REPORTING_ENABLED;    // starts off
extern std::atomic<std::uint64_t> THREAD_MEMORY_REPORTING_EPOCH;  // raised by every change
extern kit::LazyCell<kit::Sender<ThreadMemoryEvent>>& THREAD_MEMORY_EVENT_TX;

kit::Sender<ThreadMemoryEvent>& thread_memory_event_tx();  // forces THREAD_MEMORY_EVENT_TX

// Reports the calling thread's allocators when reporting is on; nothing otherwise.
void maybe_report_thread_allocator_memory(ThreadMemoryReason reason);

// The initialiser of THREAD_MEMORY_EVENT_TX: the channel and the detached collector thread.
kit::Sender<ThreadMemoryEvent> start_thread_memory_event_collector();

// What the collector does with one event.
void apply_thread_memory_event(ThreadMemoryHistoryMap& histories, const ThreadMemoryEvent& event);

// Copies of every history, by id ascending. The caller holds THREAD_MEMORY_EVENTS.
std::vector<ThreadMemoryThreadEvents> thread_memory_threads_from_events(const ThreadMemoryHistoryMap& histories);

// Sets the switch and raises the epoch (saturating); the new epoch.
std::uint64_t set_thread_memory_reporting(bool enabled);

}  // namespace qel::fx::runtime
