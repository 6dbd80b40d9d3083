#pragma once
// Runtime telemetry: which threads of the shared runtime have started and stopped. Runtime
// threads report through a bounded channel without waiting; the collector thread
// "qel-runtime-thread-telemetry" keeps the records.
#include <atomic>
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "kit/async/channel.hpp"
#include "kit/lazy_cell.hpp"
#include "kit/poison_mutex.hpp"

namespace qel::fx::runtime {

inline constexpr std::uint8_t kRuntimeThreadStarted = 0;
inline constexpr std::uint8_t kRuntimeThreadStopped = 1;
inline constexpr std::size_t kRuntimeThreadEventCapacity = 1024;

struct RuntimeThreadLifecycleEvent {
    std::uint64_t id = 0;           // runtime-thread id of the reporting thread
    std::uint64_t observed_at = 0;  // wall-clock milliseconds since the Unix epoch
    std::uint8_t kind = kRuntimeThreadStarted;
    std::optional<std::string> name;  // cut to 80 characters
    std::string debug_thread_id;      // cut to 80 characters
};

struct RuntimeThreadRecord {
    std::uint64_t id = 0;
    std::optional<std::string> name;
    std::string debug_thread_id;
    bool alive = false;
    std::uint64_t started_at = 0;
    std::optional<std::uint64_t> stopped_at;
    std::uint64_t start_count = 0;
    std::uint64_t stop_count = 0;
};
using RuntimeThreadSnapshot = RuntimeThreadRecord;

using RuntimeThreadMap = boost::unordered_flat_map<std::uint64_t, RuntimeThreadRecord>;

extern std::atomic<std::uint64_t> NEXT_RUNTIME_THREAD_ID;         // first id 1
// The registries are never destroyed: runtime threads and the collector outlive static
// destruction at process exit.
extern kit::PoisonMutex<RuntimeThreadMap>& RUNTIME_THREADS;       // records are never removed
extern std::atomic<std::uint64_t> RUNTIME_THREAD_EVENTS_DROPPED;  // full or closed channel
// The sending end of the event channel; its first use starts the collector.
extern kit::LazyCell<kit::Sender<RuntimeThreadLifecycleEvent>>& RUNTIME_THREAD_EVENT_TX;

// Forces RUNTIME_THREAD_EVENT_TX.
kit::Sender<RuntimeThreadLifecycleEvent>& runtime_thread_event_tx();

// The runtime's thread start and stop hooks.
void report_runtime_thread_start();
void report_runtime_thread_stop();

// Builds the calling thread's event and offers it to the channel without waiting; a full or
// closed channel drops it and counts it in RUNTIME_THREAD_EVENTS_DROPPED.
void emit_runtime_thread_lifecycle_event(std::uint8_t kind);

// The initialiser of RUNTIME_THREAD_EVENT_TX: creates the channel and starts the detached
// collector thread, which lives as long as the channel does.
kit::Sender<RuntimeThreadLifecycleEvent> start_runtime_thread_event_collector();

// What the collector does with one event.
void apply_runtime_thread_event(RuntimeThreadMap& records, const RuntimeThreadLifecycleEvent& event);

// Copies of the records, by id ascending. The caller holds RUNTIME_THREADS.
std::vector<RuntimeThreadSnapshot> runtime_thread_records_to_snapshots(const RuntimeThreadMap& records);

// The first `max_chars` characters (Unicode scalar values) of a UTF-8 text.
std::string cut_chars(std::string_view text, std::size_t max_chars);

// Wall-clock milliseconds since the Unix epoch; 0 before the epoch.
std::uint64_t unix_millis_now();

// The debug text of an OS error: Os { code: 11, message: "Resource temporarily unavailable" }.
std::string os_error_debug(const std::system_error& e);

}  // namespace qel::fx::runtime
