#pragma once
// The process-wide in-memory log. Producers hand finished records to `add_record_to_log`, which
// never waits: a record travels through one bounded channel to a single collector that numbers
// and stores it; a full channel drops it. A thread that is delivering records to subscriptions,
// and every thread once the channel has closed, stores directly instead.
//
// One global log level decides which leveled records are logged at all. Producers test it before
// they build anything.
#include <atomic>
#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fx/log_store/record_entity.hpp"

namespace qel::fx::log_store {

// ---- The global log level -------------------------------------------------------------------

// The bits of a 64-bit float; 2.0 ("info") at start, so "trace" and "debug" records are dropped.
extern std::atomic<std::uint64_t> GLOBAL_LOG_LEVEL_BITS;

inline double global_log_level() noexcept {
    return std::bit_cast<double>(GLOBAL_LOG_LEVEL_BITS.load(std::memory_order_relaxed));
}
// Whether a record at `level` is logged: at or above the global level.
inline bool log_level_allows(double level) noexcept { return level >= global_log_level(); }
// Stores a finite level; the one writer is the log-level effect. Returns false (and changes
// nothing) for NaN or an infinite level.
bool set_global_log_level(double level) noexcept;

// ---- Records and scopes ---------------------------------------------------------------------

enum class LogRetention : std::uint8_t {
    KeepLast = 0,
    KeepFirst = 1,
    NoRetention = 2,
    UnboundedRetention = 3,
};

struct ScopedLogHandle {
    LogRetention retention;
    std::uint64_t max_entries;  // at least 1; used by KeepLast and KeepFirst
    std::uint64_t scope_id;
    std::atomic<std::uint64_t> produced{0};
    std::atomic<std::uint64_t> retained{0};
    std::atomic<std::uint64_t> retention_evicted{0};
    std::atomic<std::uint64_t> retention_dropped{0};
    std::atomic<std::uint64_t> ingress_dropped{0};

    // A new scope with the next scope id (the first is 1; ids are never reused).
    static std::shared_ptr<ScopedLogHandle> create(LogRetention retention, std::uint64_t max_entries);
};

// The finished record content: the complete encoding of one value, as a rule an entity. The
// store never inspects it.
using LogContent = std::vector<std::uint8_t>;

struct LogRecord {
    LogContent content;
    std::int64_t thread_id = 0;
    std::uint64_t sequence = 0;  // producers pass 0; the store numbers the record
    std::shared_ptr<ScopedLogHandle> scope;
    std::uint8_t origin = 2;  // 0 the Log effect, 1 actors and the SSE client, 2 everyone else
};

struct LogStore {
    std::vector<LogRecord> global;
    std::unordered_map<std::uint64_t, std::deque<LogRecord>> scoped;
};

// ---- Producing --------------------------------------------------------------------------------

// Hands one record to the log; always succeeds. Blocks only on the store's lock, and only when it
// stores directly.
void add_record_to_log(LogRecord record);

// For producers that built the complete record (with "timestamp" and "level"): drops it when the
// level is not finite or below the global level, else logs it with this thread's id.
void add_pre_enriched_log_bytes_at_level(std::uint8_t origin, LogContent content, double level);

// The same for a scoped log; no level test (the scope's owner applies its own policy).
void add_pre_enriched_scoped_log_bytes_at(std::uint8_t origin, LogContent content,
                                          std::shared_ptr<ScopedLogHandle> scope);

// Stores one numbered record; the caller holds the store for writing.
void retain_record(LogStore& store, LogRecord record);

// The calling thread's logging thread id: the number in the thread's identifier text
// "ThreadId(N)" (kit::current_thread_id_debug), cached per thread; 0 when it does not parse.
std::int64_t current_thread_id();
// The number read from an identifier text: what follows the first "ThreadId(", without trailing
// ")", as a signed 64-bit decimal with an optional sign; 0 on any failure.
std::int64_t parse_thread_id_text(std::string_view text);

// Set while this thread delivers records to subscriptions: its records are stored directly.
void set_in_log_dispatch(bool on) noexcept;
bool in_log_dispatch() noexcept;

// ---- Reading ----------------------------------------------------------------------------------

// Runs `reader` with the store held for reading; false when the store's lock is poisoned.
bool read_log_store(const std::function<void(const LogStore&)>& reader);

}  // namespace qel::fx::log_store
