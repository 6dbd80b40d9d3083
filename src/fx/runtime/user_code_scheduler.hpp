#pragma once
// The user-code scheduler: one process-wide, bounded, first-in-first-out queue of jobs that run
// Python user code, run one at a time in arrival order on the dedicated worker thread
// (user_code_executor.hpp). Admission never waits: a job either gets one of the waiting places
// at once or fails with WaitingAdmissionFull. A job may carry a start deadline. The scheduler
// counts what happens per job kind and keeps the last 32 failures for the statistics.
//
// The scheduler starts at its first use and is never stopped (graceful shutdown leaves it
// alone); it never takes the interpreter lock.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

#include "fx/runtime/user_code_executor.hpp"
#include "kit/async/channel.hpp"
#include "kit/async/oneshot.hpp"
#include "kit/async/task.hpp"
#include "kit/lazy_cell.hpp"
#include "kit/poison_mutex.hpp"

namespace qel::fx::runtime {

// ---- Configuration ------------------------------------------------------------------------------

inline constexpr std::uint64_t kDefaultWaitingLimit = 512;
inline constexpr std::string_view kQueueLimitVar = "QEL_PYTHON_QUEUE_LIMIT";
inline constexpr std::string_view kQueueStartTimeoutVar = "QEL_PYTHON_QUEUE_START_TIMEOUT_MS";

// The value of QEL_PYTHON_QUEUE_LIMIT (nullopt when unset): the limit, or the fatal error's
// message. Unset or not UTF-8 gives 512.
std::expected<std::uint64_t, std::string> parse_waiting_limit_value(std::optional<std::string_view> raw);
// The value of QEL_PYTHON_QUEUE_START_TIMEOUT_MS: no deadline (unset, not UTF-8, "none", "inf",
// "infinite" in any case and white space around), a duration of whole milliseconds, or the fatal
// error's message.
std::expected<std::optional<std::chrono::milliseconds>, std::string> parse_queue_start_timeout_value(
    std::optional<std::string_view> raw);

// Readers of the process environment; a bad value panics with the message above.
std::uint64_t default_waiting_limit();
std::optional<std::chrono::milliseconds> default_queue_start_timeout();

// Read once, at first use.
extern kit::LazyCell<std::uint64_t>& USER_CODE_WAITING_LIMIT;
extern kit::LazyCell<std::optional<std::chrono::milliseconds>>& PYTHON_QUEUE_START_TIMEOUT;
std::uint64_t user_code_waiting_limit();
std::optional<std::chrono::milliseconds> python_queue_start_timeout();

// ---- Jobs -----------------------------------------------------------------------------------------

struct JobOwner {
    std::string id;
    std::string_view kind;  // static text
    bool operator==(const JobOwner&) const = default;
};

struct EvalJobSpec {
    std::string label;
    std::optional<JobOwner> owner;
    std::string_view kind;  // static text; counters exist per kind
    std::optional<std::chrono::nanoseconds> start_timeout;
};

struct WaitingAdmissionFull {
    std::string label;
    std::uint64_t waiting_limit;
    bool operator==(const WaitingAdmissionFull&) const = default;
};
struct StartDeadlineExceeded {
    std::string label;
    std::uint64_t waited_ms;  // the configured start timeout, not the measured wait
    bool operator==(const StartDeadlineExceeded&) const = default;
};
struct BackendFailed {
    std::string label;
    std::string description;
    bool operator==(const BackendFailed&) const = default;
};
using SchedulerError = std::variant<WaitingAdmissionFull, StartDeadlineExceeded, BackendFailed>;

// WaitingAdmissionFull { label: "x", waiting_limit: 1 }
std::string debug_text(const SchedulerError& error);
const std::string& error_label(const SchedulerError& error);

// Duration in whole milliseconds, saturating at 2^64 - 1.
std::uint64_t duration_millis_saturating(std::chrono::nanoseconds d);

// ---- Counters and history -------------------------------------------------------------------

enum SchedulerEvent : std::uint8_t {
    kSubmitted = 0,
    kWaitingAdmitted = 1,
    kWaitingAdmissionFull = 2,
    kStarted = 3,
    kCompleted = 4,
    kStartDeadlineExceeded = 5,
    kBackendFailed = 6,
};
inline constexpr std::size_t kSchedulerEventCount = 7;

struct SchedulerCounters {
    std::array<std::uint64_t, kSchedulerEventCount> values{};
    std::uint64_t submitted() const { return values[kSubmitted]; }
    std::uint64_t waiting_admitted() const { return values[kWaitingAdmitted]; }
    std::uint64_t waiting_admission_full() const { return values[kWaitingAdmissionFull]; }
    std::uint64_t started() const { return values[kStarted]; }
    std::uint64_t completed() const { return values[kCompleted]; }
    std::uint64_t start_deadline_exceeded() const { return values[kStartDeadlineExceeded]; }
    std::uint64_t backend_failed() const { return values[kBackendFailed]; }
    bool operator==(const SchedulerCounters&) const = default;
};

using KindCounterMap = std::unordered_map<std::string_view, SchedulerCounters>;

extern std::array<std::atomic<std::uint64_t>, kSchedulerEventCount>& TOTAL_COUNTERS;
extern kit::PoisonMutex<KindCounterMap>& KIND_COUNTERS;
extern std::atomic<std::uint64_t> NEXT_JOB_ID;  // first id 1

SchedulerCounters total_counters();
// The kind's counters (all zero when the kind never counted); waits for the lock.
SchedulerCounters kind_counters(std::string_view kind);

inline constexpr std::size_t kRecentErrorLimit = 32;

struct QueuedJobInfo {
    std::optional<std::uint64_t> start_timeout_ms;
    std::string label;
    std::optional<JobOwner> owner;
    std::chrono::steady_clock::time_point enqueued_at;
    std::string_view kind;
    std::uint64_t id = 0;
};

struct ActiveJobInfo {
    std::string label;
    std::optional<JobOwner> owner;
    std::chrono::steady_clock::time_point started_at;
    std::string_view kind;
    std::uint64_t id = 0;
};

struct SchedulerErrorInfo {
    std::optional<std::uint64_t> waited_ms;
    std::string_view kind;
    std::string_view error;  // "waiting_admission_full", "start_deadline_exceeded", ...
    unsigned __int128 observed_at = 0;  // wall-clock milliseconds since the Unix epoch
    std::string label;
    std::optional<std::string> description;
};

struct ScheduledJob {
    std::optional<std::uint64_t> start_timeout_ms;
    std::string label;
    std::optional<JobOwner> owner;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::string_view kind;
    UserCodeJob work;
    std::uint64_t id = 0;
    kit::OneShotSender<std::monostate> started;
    kit::OneShotSender<std::expected<UserCodeValue, SchedulerError>> result;
};

struct SchedulerState {
    std::mutex queued_mutex;
    std::deque<QueuedJobInfo> queued;
    std::mutex recent_errors_mutex;
    std::deque<SchedulerErrorInfo> recent_errors;
    std::atomic<std::uint64_t> waiting{0};
    std::atomic<std::uint64_t> active{0};
    std::mutex active_job_mutex;
    std::optional<ActiveJobInfo> active_job;

    // Copies, each under its own lock.
    std::deque<QueuedJobInfo> queued_copy();
    std::deque<SchedulerErrorInfo> recent_errors_copy();
    std::optional<ActiveJobInfo> active_job_copy();
};

struct SchedulerRuntime {
    kit::Sender<ScheduledJob> sender;
    std::shared_ptr<SchedulerState> state;
    std::uint64_t waiting_limit;
};

extern kit::LazyCell<SchedulerRuntime>& SCHEDULER_RUNTIME;
SchedulerRuntime& scheduler_runtime();  // forces SCHEDULER_RUNTIME

// The initialiser of SCHEDULER_RUNTIME: the job channel with as many places as the waiting
// limit, the state, and the dispatcher task on the shared runtime.
SchedulerRuntime start_scheduler_runtime();
// The same with a given limit (tests run private schedulers; they share the worker thread).
SchedulerRuntime start_scheduler_runtime_with_limit(std::uint64_t waiting_limit);

void insert_queued_job(SchedulerState& state, QueuedJobInfo info);
void remove_queued_job(SchedulerState& state, std::uint64_t id);
void set_active_job(SchedulerState& state, std::optional<ActiveJobInfo> info);
void record_scheduler_event(std::string_view kind, SchedulerEvent event);
void record_scheduler_error(SchedulerState& state, std::string_view kind, std::string_view label,
                            std::string_view error, std::optional<std::uint64_t> waited_ms,
                            std::optional<std::string> description);

kit::Task<void> dispatcher_loop(kit::Receiver<ScheduledJob> receiver, std::shared_ptr<SchedulerState> state);
kit::Task<void> dispatch_one(SchedulerState& state, ScheduledJob job);

using ScheduledResult = std::expected<UserCodeValue, SchedulerError>;

kit::Task<ScheduledResult> await_result(kit::OneShotReceiver<ScheduledResult>& result, std::string label);
kit::Task<ScheduledResult> await_result_with_start_deadline(kit::OneShotReceiver<std::monostate>& started,
                                                            kit::OneShotReceiver<ScheduledResult>& result,
                                                            std::string label, std::chrono::nanoseconds start_timeout,
                                                            std::string_view kind);
kit::Task<ScheduledResult> await_scheduled_result(kit::OneShotReceiver<std::monostate> started,
                                                  kit::OneShotReceiver<ScheduledResult> result, std::string label,
                                                  std::optional<std::chrono::nanoseconds> start_timeout,
                                                  std::string_view kind);

// Admission and waiting for a type-erased job (everything of `submit` but the result's type).
kit::Task<ScheduledResult> submit_erased(SchedulerRuntime* runtime, EvalJobSpec spec, UserCodeJob work);

// Checks the result's type: the value, or the "result_type_mismatch" failure.
template <class T>
std::expected<T, SchedulerError> unbox_scheduled_result(SchedulerRuntime& runtime, const EvalJobSpec& spec,
                                                        ScheduledResult outcome);
void record_result_type_mismatch(SchedulerRuntime& runtime, const EvalJobSpec& spec);

// Puts `work` into the queue of `runtime` (nullptr: the process's scheduler, started on first
// use) and waits for its result. Never waits for a place.
template <class T, class F>
kit::Task<std::expected<T, SchedulerError>> submit_on(SchedulerRuntime* runtime, EvalJobSpec spec, F work) {
    UserCodeJob erased = [work = std::move(work)]() mutable -> UserCodeValue { return box_job_result(work); };
    ScheduledResult outcome = co_await submit_erased(runtime, spec, std::move(erased));
    co_return unbox_scheduled_result<T>(runtime ? *runtime : scheduler_runtime(), spec, std::move(outcome));
}

// The only way to put a job into the process's queue: F is a one-shot callable returning T.
template <class T, class F>
kit::Task<std::expected<T, SchedulerError>> submit(EvalJobSpec spec, F work) {
    return submit_on<T>(nullptr, std::move(spec), std::move(work));
}

template <class T>
std::expected<T, SchedulerError> unbox_scheduled_result(SchedulerRuntime& runtime, const EvalJobSpec& spec,
                                                        ScheduledResult outcome) {
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    if constexpr (std::is_void_v<T>) {
        if (outcome->template holds<void>()) return {};
    } else {
        if (outcome->template holds<T>()) return std::move(*outcome).template take<T>();
    }
    record_result_type_mismatch(runtime, spec);
    return std::unexpected(SchedulerError(BackendFailed{spec.label, "user-code scheduler result type mismatch"}));
}

}  // namespace qel::fx::runtime
