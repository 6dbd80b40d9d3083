#pragma once
// A picture of the user-code scheduler for the runtime statistics report: its configuration and
// where each setting came from, how full the queue is, which jobs wait and which one runs, the
// counters and the recent failures. The picture only reads (apart from starting the scheduler
// when it never ran) and never waits for the per-kind counters: a counting thread that holds them
// leaves `by_kind` empty and the registry "busy".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fx/runtime/user_code_scheduler.hpp"
#include "kit/poison_mutex.hpp"

namespace qel::fx::runtime {

inline constexpr std::size_t kQueueSampleLimit = 10;
inline constexpr std::string_view kExecutorName = "qel_python_executor";
inline constexpr std::string_view kSchedulerBackend = "single_queue_in_process_dedicated_thread";

struct CapacitySnapshot {
    std::uint64_t capacity = 0;
    std::uint64_t used = 0;
    std::uint64_t available = 0;
};

struct QueuedJobSnapshot {
    std::string label;
    std::optional<JobOwner> owner;
    std::string_view kind;
    std::uint64_t id = 0;
    std::uint64_t wait_ms = 0;
    std::optional<std::uint64_t> start_deadline_wait_ms;
};

struct QueueStatsSnapshot {
    std::optional<std::uint64_t> oldest_wait_ms;
    std::optional<std::uint64_t> newest_wait_ms;
    std::vector<QueuedJobSnapshot> samples;  // the first ten, first queued first
    std::string_view discipline = "single_fifo";
    std::uint64_t capacity = 0;
    std::uint64_t used = 0;
    std::uint64_t available = 0;
    bool truncated = false;
};

struct ActiveJobSnapshot {
    std::string label;
    std::optional<JobOwner> owner;
    std::string_view kind;
    std::uint64_t id = 0;
    std::uint64_t age_ms = 0;
};

using SchedulerErrorSnapshot = SchedulerErrorInfo;

struct SchedulerKindStatsSnapshot {
    std::string kind;
    SchedulerCounters counters;
};

struct SchedulerConfigSnapshot {
    std::string_view backend = kSchedulerBackend;
    std::uint64_t python_concurrency = 1;
    std::string_view python_concurrency_source = "hardcoded_single_queue";
    std::uint64_t python_queue_limit = 0;
    std::string_view python_queue_limit_source;
    std::optional<std::uint64_t> python_queue_start_timeout_ms;
    std::string_view python_queue_start_timeout_source;
};

// 0 "ok", 1 "concurrency_full", 2 "queue_full".
enum class ExecutorStatus : std::uint8_t { ok = 0, concurrency_full = 1, queue_full = 2 };
std::string_view executor_status_name(ExecutorStatus status) noexcept;
// 0 "ok", 1 "busy", 2 "poisoned".
std::string_view registry_reading_name(kit::TryLockState state) noexcept;

struct UserCodeSchedulerStatsSnapshot {
    QueueStatsSnapshot queue;
    SchedulerConfigSnapshot config;
    std::vector<SchedulerErrorSnapshot> recent_errors;  // oldest first
    std::vector<SchedulerKindStatsSnapshot> by_kind;    // sorted by the kind's bytes
    std::optional<ActiveJobSnapshot> active_job;
    std::string_view executor = kExecutorName;
    std::string_view backend = kSchedulerBackend;
    CapacitySnapshot python_concurrency;
    CapacitySnapshot python_queue_capacity;
    SchedulerCounters counters;
    ExecutorStatus status = ExecutorStatus::ok;
    kit::TryLockState by_kind_registry = kit::TryLockState::ok;
};

// The process's scheduler (started here when it never ran).
UserCodeSchedulerStatsSnapshot user_code_scheduler_stats_snapshot();
// The same over a given scheduler (tests read private ones); counters are process-wide.
UserCodeSchedulerStatsSnapshot user_code_scheduler_stats_snapshot_of(SchedulerRuntime& runtime);

std::vector<SchedulerErrorSnapshot> recent_error_snapshots(const std::deque<SchedulerErrorInfo>& errors);

// Whole milliseconds from `from` to `now`; 0 when `from` is later.
std::uint64_t millis_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point now);

}  // namespace qel::fx::runtime
