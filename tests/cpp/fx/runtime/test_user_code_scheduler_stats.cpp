#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "fresh_process.hpp"
#include "fx/runtime/async_runtime.hpp"
#include "fx/runtime/user_code_scheduler_stats.hpp"
#include "kit/async/async.hpp"

using namespace qel::fx::runtime;
using namespace std::chrono_literals;
using qel::testing_support::in_fresh_process;

namespace {

struct Blocker {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    auto job() {
        return [g = gate] { g.wait(); };
    }
};

// Starts a job on `rt` as a task of the shared runtime; its outcome is not awaited.
template <class F>
void start(SchedulerRuntime* rt, std::string label, F work, std::optional<std::chrono::nanoseconds> timeout = {}) {
    (void)qel::kit::spawn(SHARED_RUNTIME->executor(),
                          [](SchedulerRuntime* rt, EvalJobSpec s, F work) -> qel::kit::Task<void> {
                              (void)co_await submit_on<void>(rt, std::move(s), std::move(work));
                          }(rt, EvalJobSpec{std::move(label), JobOwner{"o-1", "actor"}, "stats-test", timeout}, std::move(work)));
}

// `pred` must describe a state that stays once reached: it is checked once more after the loop.
void wait_until(auto pred) {
    for (int i = 0; i < 5000 && !pred(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(pred());
}

}  // namespace

TEST(SchedulerStats, BeforeAnyJobTheSnapshotStartsTheSchedulerAndShowsDefaults) {
    in_fresh_process([] {
        ::unsetenv("QEL_PYTHON_QUEUE_LIMIT");
        ::unsetenv("QEL_PYTHON_QUEUE_START_TIMEOUT_MS");
        EXPECT_FALSE(SCHEDULER_RUNTIME.get());
        const auto s = user_code_scheduler_stats_snapshot();
        EXPECT_TRUE(SCHEDULER_RUNTIME.get());
        EXPECT_EQ(s.counters, SchedulerCounters{});
        EXPECT_TRUE(s.by_kind.empty());
        EXPECT_EQ(s.by_kind_registry, qel::kit::TryLockState::ok);
        EXPECT_EQ(s.config.python_queue_limit, 512u);
        EXPECT_EQ(s.config.python_queue_limit_source, "default");
        EXPECT_EQ(s.config.python_queue_start_timeout_ms, std::nullopt);
        EXPECT_EQ(s.config.python_queue_start_timeout_source, "default_none");
        EXPECT_EQ(s.status, ExecutorStatus::ok);
        EXPECT_FALSE(s.active_job);
        EXPECT_FALSE(s.queue.oldest_wait_ms);
        EXPECT_FALSE(s.queue.newest_wait_ms);
        EXPECT_TRUE(s.queue.samples.empty());
        EXPECT_FALSE(s.queue.truncated);
        EXPECT_EQ(s.python_queue_capacity.available, 512u);
        EXPECT_EQ(s.python_concurrency.available, 1u);
    });
}

TEST(SchedulerStats, SourcesAreReadAfreshFromTheEnvironment) {
    in_fresh_process([] {
        ::setenv("QEL_PYTHON_QUEUE_LIMIT", "64", 1);
        ::setenv("QEL_PYTHON_QUEUE_START_TIMEOUT_MS", "250", 1);
        auto s = user_code_scheduler_stats_snapshot();
        EXPECT_EQ(s.config.python_queue_limit, 64u);
        EXPECT_EQ(s.config.python_queue_limit_source, "env:QEL_PYTHON_QUEUE_LIMIT");
        EXPECT_EQ(s.config.python_queue_start_timeout_ms, 250u);
        EXPECT_EQ(s.config.python_queue_start_timeout_source, "env:QEL_PYTHON_QUEUE_START_TIMEOUT_MS");
        ::unsetenv("QEL_PYTHON_QUEUE_LIMIT");
        s = user_code_scheduler_stats_snapshot();
        EXPECT_EQ(s.config.python_queue_limit, 64u);  // the value in use stays
        EXPECT_EQ(s.config.python_queue_limit_source, "default");
    });
}

TEST(SchedulerStats, RunningQueuedAndFullStates) {
    // Never destroyed: the submitting tasks may still hold it for a moment after the last job.
    // Kept reachable from a static, so the leak checker of the sanitized build does not count it.
    static SchedulerRuntime* const kept = new SchedulerRuntime(start_scheduler_runtime_with_limit(12));
    auto& rt = *kept;
    const std::uint64_t completed_before = kind_counters("stats-test").completed();
    Blocker blocker;
    start(&rt, "runner", blocker.job());
    wait_until([&] { return user_code_scheduler_stats_snapshot_of(rt).active_job.has_value(); });
    auto s = user_code_scheduler_stats_snapshot_of(rt);
    EXPECT_EQ(s.status, ExecutorStatus::concurrency_full);
    EXPECT_EQ(s.python_concurrency.used, 1u);
    EXPECT_EQ(s.python_concurrency.available, 0u);
    EXPECT_EQ(s.active_job->label, "runner");
    EXPECT_EQ(s.active_job->kind, "stats-test");
    EXPECT_EQ(s.active_job->owner, (JobOwner{"o-1", "actor"}));

    // Eleven wait behind it: ten are sampled, first queued first.
    // Each is queued before the next is submitted, so the queue order is known.
    for (std::uint64_t i = 0; i < 11; ++i) {
        start(&rt, "queued-" + std::to_string(i), [] {}, i == 0 ? std::optional(1h) : std::nullopt);
        wait_until([&] {
            auto t = user_code_scheduler_stats_snapshot_of(rt);
            return t.python_queue_capacity.used == i + 1 && t.queue.samples.size() == std::min<std::uint64_t>(i + 1, 10) &&
                   t.queue.truncated == (i == 10);
        });
    }
    s = user_code_scheduler_stats_snapshot_of(rt);
    ASSERT_EQ(s.queue.samples.size(), 10u);
    EXPECT_TRUE(s.queue.truncated);
    EXPECT_EQ(s.queue.samples.front().label, "queued-0");
    EXPECT_EQ(s.queue.samples.front().start_deadline_wait_ms, 3'600'000u);
    EXPECT_EQ(s.queue.samples.back().label, "queued-9");
    EXPECT_EQ(s.queue.samples.back().start_deadline_wait_ms, std::nullopt);
    EXPECT_TRUE(s.queue.oldest_wait_ms && s.queue.newest_wait_ms);
    EXPECT_GE(*s.queue.oldest_wait_ms, *s.queue.newest_wait_ms);
    EXPECT_EQ(s.status, ExecutorStatus::concurrency_full);

    // The last free place taken: "queue_full" even while a job runs.
    start(&rt, "queued-11", [] {});
    wait_until([&] { return user_code_scheduler_stats_snapshot_of(rt).python_queue_capacity.available == 0; });
    EXPECT_EQ(user_code_scheduler_stats_snapshot_of(rt).status, ExecutorStatus::queue_full);

    blocker.release.set_value();
    // An empty queue with nothing running is not yet the end: the dispatcher takes the last job
    // off the queue before it marks it running. All thirteen jobs counted as completed is.
    wait_until([&] { return kind_counters("stats-test").completed() == completed_before + 13; });
    s = user_code_scheduler_stats_snapshot_of(rt);
    EXPECT_EQ(s.status, ExecutorStatus::ok);
    EXPECT_TRUE(s.queue.samples.empty());
    EXPECT_FALSE(s.active_job);
    EXPECT_EQ(s.python_queue_capacity.used, 0u);
}

TEST(SchedulerStats, PerKindCountersHeldElsewhereAreBusyAndNeverWaitedFor) {
    record_scheduler_event("stats-kind-b", kSubmitted);
    record_scheduler_event("stats-kind-a", kSubmitted);
    auto s = user_code_scheduler_stats_snapshot();
    std::vector<std::string> kinds;
    for (const auto& k : s.by_kind) kinds.push_back(k.kind);
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "stats-kind-a"), kinds.end());

    auto held = KIND_COUNTERS.lock();
    ASSERT_TRUE(held.has_value());
    std::thread([] {
        auto busy = user_code_scheduler_stats_snapshot();
        EXPECT_EQ(busy.by_kind_registry, qel::kit::TryLockState::busy);
        EXPECT_TRUE(busy.by_kind.empty());
        EXPECT_GE(busy.counters.submitted(), 2u);  // the totals are still read
    }).join();
}
