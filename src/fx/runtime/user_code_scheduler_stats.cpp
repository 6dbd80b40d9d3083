#include "fx/runtime/user_code_scheduler_stats.hpp"

#include <algorithm>

#include "fx/runtime/async_runtime.hpp"
#include "various/utf8.hpp"

namespace qel::fx::runtime {
namespace {

// A variable counts as the source only when it is set to valid Unicode (else its default is used).
bool set_as_unicode(std::string_view name) {
    auto raw = read_process_env(name);
    return raw && various::is_valid_utf8(*raw);
}

}  // namespace

std::string_view executor_status_name(ExecutorStatus status) noexcept {
    switch (status) {
        case ExecutorStatus::ok: return "ok";
        case ExecutorStatus::concurrency_full: return "concurrency_full";
        case ExecutorStatus::queue_full: return "queue_full";
    }
    return "ok";
}

std::string_view registry_reading_name(kit::TryLockState state) noexcept {
    switch (state) {
        case kit::TryLockState::ok: return "ok";
        case kit::TryLockState::busy: return "busy";
        case kit::TryLockState::poisoned: return "poisoned";
    }
    return "ok";
}

std::uint64_t millis_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point now) {
    if (from >= now) return 0;
    return duration_millis_saturating(std::chrono::duration_cast<std::chrono::nanoseconds>(now - from));
}

std::vector<SchedulerErrorSnapshot> recent_error_snapshots(const std::deque<SchedulerErrorInfo>& errors) {
    return {errors.begin(), errors.end()};
}

UserCodeSchedulerStatsSnapshot user_code_scheduler_stats_snapshot() {
    return user_code_scheduler_stats_snapshot_of(scheduler_runtime());
}

UserCodeSchedulerStatsSnapshot user_code_scheduler_stats_snapshot_of(SchedulerRuntime& runtime) {
    SchedulerState& state = *runtime.state;
    UserCodeSchedulerStatsSnapshot s;

    const bool running = state.active.load(std::memory_order_acquire) == 1;
    s.python_concurrency = {1, running ? 1u : 0u, running ? 0u : 1u};

    const std::uint64_t limit = runtime.waiting_limit;
    const std::uint64_t used = std::min(state.waiting.load(std::memory_order_acquire), limit);
    s.python_queue_capacity = {limit, used, limit - used};
    s.queue.capacity = limit;
    s.queue.used = used;
    s.queue.available = limit - used;

    // Each part is copied under its own lock, one after another, never two at once.
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(state.queued_mutex);
        if (!state.queued.empty()) {
            s.queue.oldest_wait_ms = millis_between(state.queued.front().enqueued_at, now);
            s.queue.newest_wait_ms = millis_between(state.queued.back().enqueued_at, now);
            const std::size_t n = std::min(state.queued.size(), kQueueSampleLimit);
            s.queue.samples.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                const QueuedJobInfo& q = state.queued[i];
                s.queue.samples.push_back(
                    {q.label, q.owner, q.kind, q.id, millis_between(q.enqueued_at, now), q.start_timeout_ms});
            }
            s.queue.truncated = state.queued.size() > kQueueSampleLimit;
        }
    }
    {
        std::lock_guard lock(state.active_job_mutex);
        if (state.active_job) {
            const ActiveJobInfo& a = *state.active_job;
            s.active_job = ActiveJobSnapshot{a.label, a.owner, a.kind, a.id,
                                             millis_between(a.started_at, std::chrono::steady_clock::now())};
        }
    }
    {
        std::lock_guard lock(state.recent_errors_mutex);
        s.recent_errors = recent_error_snapshots(state.recent_errors);
    }
    {
        auto tried = KIND_COUNTERS.try_lock();
        s.by_kind_registry = tried.state;
        if (tried.guard) {
            for (const auto& [kind, counters] : **tried.guard) s.by_kind.push_back({std::string(kind), counters});
        }
    }
    std::sort(s.by_kind.begin(), s.by_kind.end(), [](const auto& a, const auto& b) { return a.kind < b.kind; });

    // The sources are read afresh: they may disagree with the values in use, read at first use.
    s.config.python_queue_limit = limit;
    s.config.python_queue_limit_source = set_as_unicode(kQueueLimitVar)
                                             ? std::string_view("env:QEL_PYTHON_QUEUE_LIMIT")
                                             : std::string_view("default");
    if (auto timeout = python_queue_start_timeout())
        s.config.python_queue_start_timeout_ms =
            duration_millis_saturating(std::chrono::duration_cast<std::chrono::nanoseconds>(*timeout));
    s.config.python_queue_start_timeout_source = set_as_unicode(kQueueStartTimeoutVar)
                                                     ? std::string_view("env:QEL_PYTHON_QUEUE_START_TIMEOUT_MS")
                                                     : std::string_view("default_none");

    s.counters = total_counters();
    if (s.python_queue_capacity.available == 0) s.status = ExecutorStatus::queue_full;
    else if (running) s.status = ExecutorStatus::concurrency_full;
    return s;
}

}  // namespace qel::fx::runtime
