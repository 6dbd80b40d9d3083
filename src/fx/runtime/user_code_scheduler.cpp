#include "fx/runtime/user_code_scheduler.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <limits>

#include "fx/runtime/async_runtime.hpp"
#include "kit/async/spawn.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "kit/white_space.hpp"
#include "various/utf8.hpp"

namespace qel::fx::runtime {
namespace {

std::optional<std::uint64_t> parse_u64(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return std::nullopt;
        if (__builtin_mul_overflow(v, std::uint64_t{10}, &v) ||
            __builtin_add_overflow(v, static_cast<std::uint64_t>(ch - '0'), &v))
            return std::nullopt;
    }
    return v;
}

std::optional<std::string> env_value(std::string_view name) { return read_process_env(name); }

std::optional<std::string_view> view_of(const std::optional<std::string>& s) {
    if (!s) return std::nullopt;
    return std::string_view(*s);
}

unsigned __int128 unix_millis_now_u128() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return ms < 0 ? 0 : static_cast<unsigned __int128>(ms);
}

void decrement_waiting(SchedulerState& state) {
    std::uint64_t current = state.waiting.load(std::memory_order_relaxed);
    while (current > 0 &&
           !state.waiting.compare_exchange_weak(current, current - 1, std::memory_order_acq_rel, std::memory_order_relaxed)) {
    }
}

}  // namespace

// ---- Configuration ------------------------------------------------------------------------------

std::expected<std::uint64_t, std::string> parse_waiting_limit_value(std::optional<std::string_view> raw) {
    if (!raw || !various::is_valid_utf8(*raw)) return kDefaultWaitingLimit;
    auto n = parse_u64(*raw);
    if (!n) return std::unexpected(std::string(kQueueLimitVar) + " must be a positive integer, got " + kit::debug_str(*raw));
    if (*n == 0) return std::unexpected(std::string(kQueueLimitVar) + " must be >= 1, got 0");
    return *n;
}

std::expected<std::optional<std::chrono::milliseconds>, std::string> parse_queue_start_timeout_value(
    std::optional<std::string_view> raw) {
    using Out = std::optional<std::chrono::milliseconds>;
    if (!raw || !various::is_valid_utf8(*raw)) return Out{};
    std::string text(kit::trim_white_space(*raw));
    for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (text == "none" || text == "inf" || text == "infinite") return Out{};
    auto n = parse_u64(text);
    if (!n) {
        return std::unexpected(std::string(kQueueStartTimeoutVar) +
                               " must be a positive integer millisecond value, or one of none/inf/infinite; got " +
                               kit::debug_str(*raw));
    }
    if (*n == 0) return std::unexpected(std::string(kQueueStartTimeoutVar) + " must be >= 1 when finite, got 0");
    // A count of milliseconds beyond what the clock's representation holds saturates there.
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 1'000'000);
    return Out{std::chrono::milliseconds(static_cast<std::int64_t>(std::min(*n, kMax)))};
}

std::uint64_t default_waiting_limit() {
    auto r = parse_waiting_limit_value(view_of(env_value(kQueueLimitVar)));
    if (!r) panic(r.error());
    return *r;
}

std::optional<std::chrono::milliseconds> default_queue_start_timeout() {
    auto r = parse_queue_start_timeout_value(view_of(env_value(kQueueStartTimeoutVar)));
    if (!r) panic(r.error());
    return *r;
}

kit::LazyCell<std::uint64_t>& USER_CODE_WAITING_LIMIT = *new kit::LazyCell<std::uint64_t>();
kit::LazyCell<std::optional<std::chrono::milliseconds>>& PYTHON_QUEUE_START_TIMEOUT =
    *new kit::LazyCell<std::optional<std::chrono::milliseconds>>();

std::uint64_t user_code_waiting_limit() { return USER_CODE_WAITING_LIMIT.get_or_init(default_waiting_limit); }
std::optional<std::chrono::milliseconds> python_queue_start_timeout() {
    return PYTHON_QUEUE_START_TIMEOUT.get_or_init(default_queue_start_timeout);
}

// ---- Errors -------------------------------------------------------------------------------------

std::string debug_text(const SchedulerError& error) {
    return std::visit(
        [](const auto& e) -> std::string {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, WaitingAdmissionFull>) {
                return "WaitingAdmissionFull { label: " + kit::debug_str(e.label) +
                       ", waiting_limit: " + std::to_string(e.waiting_limit) + " }";
            } else if constexpr (std::is_same_v<E, StartDeadlineExceeded>) {
                return "StartDeadlineExceeded { label: " + kit::debug_str(e.label) +
                       ", waited_ms: " + std::to_string(e.waited_ms) + " }";
            } else {
                return "BackendFailed { label: " + kit::debug_str(e.label) +
                       ", description: " + kit::debug_str(e.description) + " }";
            }
        },
        error);
}

const std::string& error_label(const SchedulerError& error) {
    return std::visit([](const auto& e) -> const std::string& { return e.label; }, error);
}

std::uint64_t duration_millis_saturating(std::chrono::nanoseconds d) {
    if (d.count() <= 0) return 0;
    const auto ns = static_cast<std::uint64_t>(d.count());
    // seconds × 1000 + nanoseconds ÷ 1,000,000 is the same whole number here; i64 nanoseconds
    // never reach the u64 limit.
    return ns / 1'000'000;
}

// ---- Counters and history -------------------------------------------------------------------

std::array<std::atomic<std::uint64_t>, kSchedulerEventCount>& TOTAL_COUNTERS =
    *new std::array<std::atomic<std::uint64_t>, kSchedulerEventCount>();
kit::PoisonMutex<KindCounterMap>& KIND_COUNTERS = *new kit::PoisonMutex<KindCounterMap>();
std::atomic<std::uint64_t> NEXT_JOB_ID{1};

SchedulerCounters total_counters() {
    SchedulerCounters c;
    for (std::size_t i = 0; i < kSchedulerEventCount; ++i) c.values[i] = TOTAL_COUNTERS[i].load(std::memory_order_relaxed);
    return c;
}

SchedulerCounters kind_counters(std::string_view kind) {
    auto locked = KIND_COUNTERS.lock();
    auto guard = locked ? std::move(*locked) : std::move(locked.error()).into_inner();
    auto it = guard->find(kind);
    return it == guard->end() ? SchedulerCounters{} : it->second;
}

void record_scheduler_event(std::string_view kind, SchedulerEvent event) {
    TOTAL_COUNTERS[event].fetch_add(1, std::memory_order_relaxed);
    auto locked = KIND_COUNTERS.lock();
    auto guard = locked ? std::move(*locked) : std::move(locked.error()).into_inner();
    std::uint64_t& counter = (*guard)[kind].values[event];
    if (counter != std::numeric_limits<std::uint64_t>::max()) ++counter;
}

void record_scheduler_error(SchedulerState& state, std::string_view kind, std::string_view label,
                            std::string_view error, std::optional<std::uint64_t> waited_ms,
                            std::optional<std::string> description) {
    SchedulerErrorInfo info{waited_ms, kind, error, unix_millis_now_u128(), std::string(label), std::move(description)};
    std::lock_guard lock(state.recent_errors_mutex);
    if (state.recent_errors.size() >= kRecentErrorLimit) state.recent_errors.pop_front();
    state.recent_errors.push_back(std::move(info));
}

void insert_queued_job(SchedulerState& state, QueuedJobInfo info) {
    std::lock_guard lock(state.queued_mutex);
    state.queued.push_back(std::move(info));
}

void remove_queued_job(SchedulerState& state, std::uint64_t id) {
    std::lock_guard lock(state.queued_mutex);
    for (auto it = state.queued.begin(); it != state.queued.end(); ++it) {
        if (it->id == id) {
            state.queued.erase(it);
            return;
        }
    }
}

void set_active_job(SchedulerState& state, std::optional<ActiveJobInfo> info) {
    std::lock_guard lock(state.active_job_mutex);
    state.active_job = std::move(info);
}

std::deque<QueuedJobInfo> SchedulerState::queued_copy() {
    std::lock_guard lock(queued_mutex);
    return queued;
}
std::deque<SchedulerErrorInfo> SchedulerState::recent_errors_copy() {
    std::lock_guard lock(recent_errors_mutex);
    return recent_errors;
}
std::optional<ActiveJobInfo> SchedulerState::active_job_copy() {
    std::lock_guard lock(active_job_mutex);
    return active_job;
}

// ---- Start ------------------------------------------------------------------------------------------

kit::LazyCell<SchedulerRuntime>& SCHEDULER_RUNTIME = *new kit::LazyCell<SchedulerRuntime>();

SchedulerRuntime& scheduler_runtime() { return SCHEDULER_RUNTIME.get_or_init(start_scheduler_runtime); }

SchedulerRuntime start_scheduler_runtime() { return start_scheduler_runtime_with_limit(user_code_waiting_limit()); }

SchedulerRuntime start_scheduler_runtime_with_limit(std::uint64_t waiting_limit) {
    const auto capacity = static_cast<std::size_t>(waiting_limit);
    auto [sender, receiver] = kit::channel<ScheduledJob>(capacity);
    auto state = std::make_shared<SchedulerState>();
    kit::Runtime& rt = SHARED_RUNTIME.get();
    (void)kit::spawn(rt.executor(), dispatcher_loop(std::move(receiver), state));
    return SchedulerRuntime{std::move(sender), std::move(state), waiting_limit};
}

// ---- Dispatch ------------------------------------------------------------------------------------

kit::Task<void> dispatcher_loop(kit::Receiver<ScheduledJob> receiver, std::shared_ptr<SchedulerState> state) {
    for (;;) {
        std::optional<ScheduledJob> job = co_await receiver.recv();
        if (!job) co_return;
        decrement_waiting(*state);
        remove_queued_job(*state, job->id);
        co_await dispatch_one(*state, std::move(*job));
    }
}

kit::Task<void> dispatch_one(SchedulerState& state, ScheduledJob job) {
    // A waiter that gave up leaves its job to be dropped here, unrun and uncounted.
    if (job.result.is_closed() || job.started.is_closed()) co_return;
    if (job.deadline && std::chrono::steady_clock::now() >= *job.deadline) {
        const std::uint64_t waited = job.start_timeout_ms.value_or(0);
        record_scheduler_event(job.kind, kStartDeadlineExceeded);
        record_scheduler_error(state, job.kind, job.label, "start_deadline_exceeded", waited, std::nullopt);
        (void)std::move(job.result).send(std::unexpected(SchedulerError(StartDeadlineExceeded{job.label, waited})));
        co_return;
    }
    record_scheduler_event(job.kind, kStarted);
    state.active.store(1, std::memory_order_release);
    set_active_job(state, ActiveJobInfo{job.label, job.owner, std::chrono::steady_clock::now(), job.kind, job.id});
    if (!std::move(job.started).send(std::monostate{})) {
        state.active.store(0, std::memory_order_release);
        set_active_job(state, std::nullopt);
        co_return;
    }
    auto outcome = co_await run_user_code<UserCodeValue>(job.label, std::move(job.work));
    state.active.store(0, std::memory_order_release);
    set_active_job(state, std::nullopt);
    if (outcome) {
        record_scheduler_event(job.kind, kCompleted);
        (void)std::move(job.result).send(ScheduledResult(std::move(*outcome)));
    } else {
        std::string description = std::move(outcome.error().message);
        record_scheduler_event(job.kind, kBackendFailed);
        record_scheduler_error(state, job.kind, job.label, "backend_failed", std::nullopt, description);
        (void)std::move(job.result).send(std::unexpected(SchedulerError(BackendFailed{job.label, std::move(description)})));
    }
}

// ---- Waiting ----------------------------------------------------------------------------------------

kit::Task<ScheduledResult> await_result(kit::OneShotReceiver<ScheduledResult>& result, std::string label) {
    auto got = co_await result.recv();
    if (!got) co_return std::unexpected(SchedulerError(BackendFailed{std::move(label), "user-code scheduler dropped result"}));
    co_return std::move(*got);
}

kit::Task<ScheduledResult> await_result_with_start_deadline(kit::OneShotReceiver<std::monostate>& started,
                                                            kit::OneShotReceiver<ScheduledResult>& result,
                                                            std::string label, std::chrono::nanoseconds start_timeout,
                                                            std::string_view kind) {
    using namespace boost::asio::experimental::awaitable_operators;
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, start_timeout);
    // The result comes only after the started sender has sent or gone, so the race is between
    // the start and the timer; at a tie the start wins, as the start is examined first.
    auto first = co_await (started.recv() || timer.async_wait(boost::asio::use_awaitable));
    bool start_resolved = first.index() == 0;
    if (!start_resolved) {
        auto late = started.try_recv();
        start_resolved = late.has_value() || late.error() == kit::TryRecvError::Closed;
    }
    if (start_resolved) {
        auto ready = result.try_recv();
        if (ready) co_return std::move(*ready);
        const bool notified = first.index() == 0 && std::get<0>(first).has_value();
        if (!notified && ready.error() == kit::TryRecvError::Closed) {
            co_return std::unexpected(
                SchedulerError(BackendFailed{std::move(label), "user-code scheduler dropped result before start"}));
        }
        co_return co_await await_result(result, std::move(label));
    }
    record_scheduler_event(kind, kStartDeadlineExceeded);
    co_return std::unexpected(SchedulerError(StartDeadlineExceeded{std::move(label), duration_millis_saturating(start_timeout)}));
}

kit::Task<ScheduledResult> await_scheduled_result(kit::OneShotReceiver<std::monostate> started,
                                                  kit::OneShotReceiver<ScheduledResult> result, std::string label,
                                                  std::optional<std::chrono::nanoseconds> start_timeout,
                                                  std::string_view kind) {
    // Both receivers live until this returns: a closed one tells the dispatcher the waiter left.
    if (!start_timeout) co_return co_await await_result(result, std::move(label));
    co_return co_await await_result_with_start_deadline(started, result, std::move(label), *start_timeout, kind);
}

// ---- Submission --------------------------------------------------------------------------------

kit::Task<ScheduledResult> submit_erased(SchedulerRuntime* runtime, EvalJobSpec spec, UserCodeJob work) {
    record_scheduler_event(spec.kind, kSubmitted);
    auto [started_tx, started_rx] = kit::oneshot<std::monostate>();
    auto [result_tx, result_rx] = kit::oneshot<ScheduledResult>();
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::optional<std::uint64_t> timeout_ms;
    if (spec.start_timeout) {
        deadline = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(*spec.start_timeout);
        timeout_ms = duration_millis_saturating(*spec.start_timeout);
    }
    const std::uint64_t id = NEXT_JOB_ID.fetch_add(1, std::memory_order_relaxed);
    SchedulerRuntime& rt = runtime ? *runtime : scheduler_runtime();
    SchedulerState& state = *rt.state;
    state.waiting.fetch_add(1, std::memory_order_acq_rel);
    insert_queued_job(state, QueuedJobInfo{timeout_ms, spec.label, spec.owner, std::chrono::steady_clock::now(), spec.kind, id});
    auto permit = rt.sender.try_reserve();
    if (!permit) {
        decrement_waiting(state);
        remove_queued_job(state, id);
        if (permit.error() == kit::TrySendErrorKind::Closed) {
            record_scheduler_event(spec.kind, kBackendFailed);
            record_scheduler_error(state, spec.kind, spec.label, "queue_closed", std::nullopt, std::nullopt);
            co_return std::unexpected(SchedulerError(BackendFailed{spec.label, "user-code scheduler queue is closed"}));
        }
        record_scheduler_event(spec.kind, kWaitingAdmissionFull);
        record_scheduler_error(state, spec.kind, spec.label, "waiting_admission_full", std::nullopt, std::nullopt);
        co_return std::unexpected(SchedulerError(WaitingAdmissionFull{spec.label, rt.waiting_limit}));
    }
    std::move(*permit).send(ScheduledJob{timeout_ms, spec.label, spec.owner, deadline, spec.kind, std::move(work), id,
                                         std::move(started_tx), std::move(result_tx)});
    record_scheduler_event(spec.kind, kWaitingAdmitted);
    ScheduledResult outcome =
        co_await await_scheduled_result(std::move(started_rx), std::move(result_rx), spec.label, spec.start_timeout, spec.kind);
    if (!outcome) {
        if (auto* e = std::get_if<StartDeadlineExceeded>(&outcome.error())) {
            record_scheduler_error(state, spec.kind, spec.label, "start_deadline_exceeded", e->waited_ms, std::nullopt);
        } else if (auto* b = std::get_if<BackendFailed>(&outcome.error())) {
            record_scheduler_error(state, spec.kind, spec.label, "backend_failed", std::nullopt, b->description);
        }
    }
    co_return outcome;
}

void record_result_type_mismatch(SchedulerRuntime& runtime, const EvalJobSpec& spec) {
    record_scheduler_event(spec.kind, kBackendFailed);
    record_scheduler_error(*runtime.state, spec.kind, spec.label, "result_type_mismatch", std::nullopt, std::nullopt);
}

}  // namespace qel::fx::runtime
