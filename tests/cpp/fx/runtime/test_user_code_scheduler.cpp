#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "fx/log_store/log_store.hpp"
#include "fx/runtime/async_runtime.hpp"
#include "fx/runtime/graceful_shutdown.hpp"
#include "fx/runtime/user_code_executor.hpp"
#include "fx/runtime/user_code_scheduler.hpp"
#include "kit/async/async.hpp"
#include "kit/panic.hpp"

using namespace qel::fx::runtime;
using qel::kit::Task;
using namespace std::chrono_literals;

namespace {

[[noreturn]] void exit_with_child_result() {
    const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const auto& part = result->GetTestPartResult(i);
        if (part.failed()) std::fprintf(stderr, "%s:%d: %s\n", part.file_name(), part.line_number(), part.message());
    }
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}
// Runs `body` in a fresh copy of this test binary, where no scheduler, worker or gate was used.
template <class F>
void in_fresh_process(F body) {
    EXPECT_EXIT({ body(); exit_with_child_result(); }, ::testing::ExitedWithCode(0), "");
}

class UserCodeFreshProcess : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

EvalJobSpec spec(std::string label, std::string_view kind, std::optional<std::chrono::nanoseconds> timeout = {}) {
    return EvalJobSpec{std::move(label), JobOwner{"owner-1", "actor"}, kind, timeout};
}

template <class T>
using Outcome = std::expected<T, SchedulerError>;

// Starts `submit_on` as a task of the shared runtime and hands back its result later.
template <class T, class F>
std::future<Outcome<T>> start_submit(SchedulerRuntime* rt, EvalJobSpec s, F work) {
    auto promise = std::make_shared<std::promise<Outcome<T>>>();
    auto future = promise->get_future();
    (void)qel::kit::spawn(SHARED_RUNTIME->executor(),
                          [](SchedulerRuntime* rt, EvalJobSpec s, F work, std::shared_ptr<std::promise<Outcome<T>>> p) -> Task<void> {
                              p->set_value(co_await submit_on<T>(rt, std::move(s), std::move(work)));
                          }(rt, std::move(s), std::move(work), promise));
    return future;
}

template <class T, class F>
Outcome<T> submit_now(SchedulerRuntime* rt, EvalJobSpec s, F work) {
    return run_async_blocking(submit_on<T>(rt, std::move(s), std::move(work)));
}

void wait_until(auto pred) {
    for (int i = 0; i < 2000 && !pred(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(pred());
}

// A job that holds the worker until released.
struct Blocker {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    auto job() {
        return [g = gate] { g.wait(); };
    }
};

std::string error_of(const auto& outcome) { return outcome ? std::string("<value>") : debug_text(outcome.error()); }

std::size_t log_records_containing(std::string_view needle) {
    std::size_t n = 0;
    qel::fx::log_store::read_log_store([&](const qel::fx::log_store::LogStore& store) {
        for (const auto& r : store.global) {
            std::string_view bytes(reinterpret_cast<const char*>(r.content.data()), r.content.size());
            n += bytes.find(needle) != std::string_view::npos;
        }
    });
    return n;
}

}  // namespace

TEST(UserCodeSchedulerEnv, WaitingLimitTable) {
    const std::string bad = "QEL_PYTHON_QUEUE_LIMIT must be a positive integer, got ";
    struct Case {
        std::optional<std::string> raw;
        std::variant<std::uint64_t, std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, 512u},
        {std::string("\xFF", 1), 512u},
        {"+7", 7u},
        {"1", 1u},
        {"18446744073709551615", 18446744073709551615ull},
        {" 7", bad + "\" 7\""},  // no trimming
        {"", bad + "\"\""},
        {"-7", bad + "\"-7\""},
        {"+", bad + "\"+\""},
        {"18446744073709551616", bad + "\"18446744073709551616\""},
        {"7\n", bad + "\"7\\n\""},
        {"0", "QEL_PYTHON_QUEUE_LIMIT must be >= 1, got 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw.value_or("<unset>"));
        std::optional<std::string_view> raw;
        if (c.raw) raw = *c.raw;
        auto got = parse_waiting_limit_value(raw);
        if (auto* v = std::get_if<std::uint64_t>(&c.expected)) {
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(*got, *v);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), std::get<std::string>(c.expected));
        }
    }
}

TEST(UserCodeSchedulerEnv, StartTimeoutTable) {
    const std::string bad =
        "QEL_PYTHON_QUEUE_START_TIMEOUT_MS must be a positive integer millisecond value, or one of none/inf/infinite; got ";
    using Ms = std::optional<std::chrono::milliseconds>;
    struct Case {
        std::optional<std::string> raw;
        std::variant<Ms, std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, Ms{}},
        {" Infinite ", Ms{}},
        {"NONE", Ms{}},
        {"inf", Ms{}},
        {"250", Ms{250ms}},
        {" +250\t", Ms{250ms}},
        {"0", "QEL_PYTHON_QUEUE_START_TIMEOUT_MS must be >= 1 when finite, got 0"},
        {"-5", bad + "\"-5\""},
        {"  ", bad + "\"  \""},  // the value as read, untrimmed
        {"2.5", bad + "\"2.5\""},
        {"Never", bad + "\"Never\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw.value_or("<unset>"));
        std::optional<std::string_view> raw;
        if (c.raw) raw = *c.raw;
        auto got = parse_queue_start_timeout_value(raw);
        if (auto* v = std::get_if<Ms>(&c.expected)) {
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(*got, *v);
        } else {
            ASSERT_FALSE(got);
            EXPECT_EQ(got.error(), std::get<std::string>(c.expected));
        }
    }
}

TEST(UserCodeSchedulerErrors, DebugForms) {
    EXPECT_EQ(debug_text(WaitingAdmissionFull{"route /a", 1}), "WaitingAdmissionFull { label: \"route /a\", waiting_limit: 1 }");
    EXPECT_EQ(debug_text(StartDeadlineExceeded{"x", 250}), "StartDeadlineExceeded { label: \"x\", waited_ms: 250 }");
    EXPECT_EQ(debug_text(BackendFailed{"x", "user code panicked: boom"}),
              "BackendFailed { label: \"x\", description: \"user code panicked: boom\" }");
}

TEST_F(UserCodeFreshProcess, QueueLimitOneRefusesTheThirdJobAtOnce) {
    in_fresh_process([] {
        setenv("QEL_PYTHON_QUEUE_LIMIT", "1", 1);
        Blocker blocker;
        std::promise<std::pair<std::string, std::uint64_t>> seen;
        auto first = start_submit<void>(nullptr, spec("first", "test_limit"), [&, g = blocker.gate] {
            seen.set_value({qel::kit::current_thread_name().value_or("?"),
                            scheduler_runtime().state->active_job_copy().value().id});
            g.wait();
        });
        auto [thread_name, first_id] = seen.get_future().get();
        EXPECT_EQ(thread_name, "qel-python-user-code");
        EXPECT_EQ(first_id, 1u);  // the first job of the process
        auto second = start_submit<int>(nullptr, spec("second", "test_limit"), [] { return 2; });
        wait_until([] { return scheduler_runtime().state->waiting.load() == 1; });

        auto third = submit_now<int>(nullptr, spec("third", "test_limit"), [] { return 3; });
        ASSERT_FALSE(third);
        EXPECT_EQ(third.error(), SchedulerError(WaitingAdmissionFull{"third", 1}));
        auto history = scheduler_runtime().state->recent_errors_copy();
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].error, "waiting_admission_full");
        EXPECT_EQ(history[0].label, "third");

        blocker.release.set_value();
        EXPECT_TRUE(first.get().has_value());
        EXPECT_EQ(second.get().value(), 2);
        auto c = kind_counters("test_limit");
        EXPECT_EQ(c.submitted(), 3u);
        EXPECT_EQ(c.waiting_admitted(), 2u);
        EXPECT_EQ(c.waiting_admission_full(), 1u);
        EXPECT_EQ(c.completed(), 2u);
        // The first job started the worker, which logged its creation once.
        wait_until([] { return log_records_containing("RuntimeUserCodeWorkerThreadCreated") == 1; });
        EXPECT_EQ(qel::kit::count_live_threads_named("qel-python-user-code"), 1u);
    });
}

TEST_F(UserCodeFreshProcess, BadStartTimeoutIsFatalWithTheQuotedValue) {
    in_fresh_process([] {
        setenv("QEL_PYTHON_QUEUE_START_TIMEOUT_MS", "-5", 1);
        std::string message;
        try {
            python_queue_start_timeout();
        } catch (const qel::Panic& p) {
            message = p.message();
        }
        EXPECT_TRUE(message.ends_with("got \"-5\"")) << message;
        EXPECT_THROW(python_queue_start_timeout(), qel::Panic);  // stays failed
    });
}

TEST(UserCodeScheduler, JobsRunOneAtATimeInArrivalOrderOnTheWorker) {
    SchedulerRuntime rt = start_scheduler_runtime_with_limit(16);
    Blocker blocker;
    auto head = start_submit<void>(&rt, spec("head", "test_order"), blocker.job());
    wait_until([&] { return rt.state->active.load() == 1; });
    std::mutex m;
    std::vector<int> order;
    std::vector<std::string> threads;
    std::vector<std::future<Outcome<int>>> tails;
    for (int i = 0; i < 6; ++i) {
        tails.push_back(start_submit<int>(&rt, spec("job " + std::to_string(i), "test_order"), [&, i] {
            std::lock_guard lock(m);
            order.push_back(i);
            threads.push_back(qel::kit::current_thread_name().value_or("?"));
            return i * 10;
        }));
        wait_until([&] { return rt.state->queued_copy().size() == static_cast<std::size_t>(i + 1); });
    }
    auto queued = rt.state->queued_copy();
    for (std::size_t i = 1; i < queued.size(); ++i) EXPECT_EQ(queued[i].id, queued[i - 1].id + 1);
    EXPECT_EQ(queued.front().owner, (JobOwner{"owner-1", "actor"}));
    blocker.release.set_value();
    ASSERT_TRUE(head.get());
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tails[i].get().value(), i * 10);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (const auto& t : threads) EXPECT_EQ(t, "qel-python-user-code");
    EXPECT_EQ(rt.state->waiting.load(), 0u);
    EXPECT_FALSE(rt.state->active_job_copy());
}

TEST(UserCodeScheduler, PanicsBecomeBackendFailedAndTheNextJobRuns) {
    SchedulerRuntime rt = start_scheduler_runtime_with_limit(4);
    struct Case {
        std::function<int()> work;
        std::string description;
    };
    const Case cases[] = {
        {[]() -> int { qel::panic("boom"); }, "user code panicked: boom"},
        {[]() -> int { throw 42; }, "user code panicked: non-string panic payload"},
        {[]() -> int { throw std::string("owned text"); }, "user code panicked: owned text"},
    };
    const auto before = kind_counters("test_panic");
    for (const auto& c : cases) {
        auto out = submit_now<int>(&rt, spec("panicky", "test_panic"), c.work);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error(), SchedulerError(BackendFailed{"panicky", c.description}));
        EXPECT_EQ(submit_now<int>(&rt, spec("after", "test_panic"), [] { return 7; }).value(), 7);
    }
    const auto after = kind_counters("test_panic");
    EXPECT_EQ(after.backend_failed() - before.backend_failed(), 3u);
    EXPECT_EQ(after.completed() - before.completed(), 3u);
    // Each failure is in the history twice: once from the dispatcher, once from the waiter.
    auto history = rt.state->recent_errors_copy();
    ASSERT_EQ(history.size(), 6u);
    EXPECT_EQ(history[0].error, "backend_failed");
    EXPECT_EQ(history[0].description, std::optional<std::string>("user code panicked: boom"));
    EXPECT_EQ(history[1].description, history[0].description);
}

TEST(UserCodeScheduler, ResultOfAnotherTypeIsAMismatch) {
    SchedulerRuntime rt = start_scheduler_runtime_with_limit(4);
    auto out = submit_now<int>(&rt, spec("typed", "test_mismatch"), [] { return std::string("not an int"); });
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error(), SchedulerError(BackendFailed{"typed", "user-code scheduler result type mismatch"}));
    auto history = rt.state->recent_errors_copy();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].error, "result_type_mismatch");
    auto c = kind_counters("test_mismatch");
    EXPECT_EQ(c.completed(), 1u);  // the work itself did return
    EXPECT_EQ(c.backend_failed(), 1u);
}

TEST(UserCodeScheduler, MissedStartDeadlineIsRecordedOnceAndTheJobNeverRuns) {
    SchedulerRuntime rt = start_scheduler_runtime_with_limit(4);
    Blocker blocker;
    auto head = start_submit<void>(&rt, spec("head", "test_deadline_head"), blocker.job());
    wait_until([&] { return rt.state->active.load() == 1; });
    std::atomic<bool> ran{false};
    auto late = submit_now<int>(&rt, spec("late", "test_deadline", 20ms), [&] {
        ran = true;
        return 1;
    });
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), SchedulerError(StartDeadlineExceeded{"late", 20}));
    // The abandoned job keeps its waiting place until the dispatcher reaches it.
    EXPECT_EQ(rt.state->waiting.load(), 1u);
    blocker.release.set_value();
    ASSERT_TRUE(head.get());
    EXPECT_EQ(submit_now<int>(&rt, spec("next", "test_deadline"), [] { return 5; }).value(), 5);
    EXPECT_FALSE(ran);
    auto c = kind_counters("test_deadline");
    EXPECT_EQ(c.start_deadline_exceeded(), 1u);
    EXPECT_EQ(c.started(), 1u);  // only "next"
    auto history = rt.state->recent_errors_copy();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].error, "start_deadline_exceeded");
    EXPECT_EQ(history[0].waited_ms, std::optional<std::uint64_t>(20));
}

TEST(UserCodeScheduler, DispatcherAnswersAJobWhoseDeadlinePassedWhileItsWaiterWaits) {
    SchedulerState state;
    auto [started_tx, started_rx] = qel::kit::oneshot<std::monostate>();
    auto [result_tx, result_rx] = qel::kit::oneshot<ScheduledResult>();
    bool ran = false;
    ScheduledJob job{250, "overdue", std::nullopt, std::chrono::steady_clock::now() - 1ms, "test_overdue",
                     [&] { ran = true; return UserCodeValue::make_void(); }, 99, std::move(started_tx), std::move(result_tx)};
    run_async_blocking(dispatch_one(state, std::move(job)));
    EXPECT_FALSE(ran);
    auto got = result_rx.try_recv();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->error(), SchedulerError(StartDeadlineExceeded{"overdue", 250}));
    EXPECT_EQ(started_rx.try_recv().error(), qel::kit::TryRecvError::Closed);  // no start notification
    EXPECT_EQ(kind_counters("test_overdue").start_deadline_exceeded(), 1u);
    EXPECT_EQ(state.recent_errors_copy().size(), 1u);
}

TEST(UserCodeScheduler, HistoryKeepsTheLatest32) {
    SchedulerState state;
    for (int i = 0; i < 33; ++i)
        record_scheduler_error(state, "test_history", "job " + std::to_string(i), "backend_failed", std::nullopt, std::nullopt);
    auto history = state.recent_errors_copy();
    ASSERT_EQ(history.size(), 32u);
    EXPECT_EQ(history.front().label, "job 1");
    EXPECT_EQ(history.back().label, "job 32");
    EXPECT_GT(history.back().observed_at, 0u);
}

// A job that counts how often it was made and destroyed, in counters it shares with its copies.
struct CountedJob {
    struct Counts {
        std::atomic<int> made{0};
        std::atomic<int> destroyed{0};
    };
    std::shared_ptr<Counts> counts;
    explicit CountedJob(std::shared_ptr<Counts> c) : counts(std::move(c)) { ++counts->made; }
    CountedJob(const CountedJob& o) : counts(o.counts) { ++counts->made; }
    CountedJob(CountedJob&& o) noexcept : counts(o.counts) { ++counts->made; }
    ~CountedJob() { ++counts->destroyed; }
    int operator()() const { return 5; }
};

TEST(UserCodeScheduler, EveryCopyOfAJobIsDestroyedExactlyOnce) {
    SchedulerRuntime rt = start_scheduler_runtime_with_limit(4);
    auto counts = std::make_shared<CountedJob::Counts>();
    {
        CountedJob job(counts);
        EXPECT_EQ(submit_now<int>(&rt, spec("counted", "test_counted"), job).value(), 5);
        // Awaited from a coroutine, the job passed as callers pass it: a named argument.
        auto out = run_async_blocking([](SchedulerRuntime* rt, CountedJob j) -> Task<Outcome<int>> {
            co_return co_await submit_on<int>(rt, spec("counted", "test_counted"), std::move(j));
        }(&rt, job));
        EXPECT_EQ(out.value(), 5);
    }
    // A copy destroyed twice shows as more destructions than constructions.
    wait_until([&] { return counts->destroyed.load() >= counts->made.load(); });
    EXPECT_EQ(counts->destroyed.load(), counts->made.load());
    EXPECT_GT(counts->made.load(), 2);
}

TEST(UserCodeScheduler, AJobWhoseWaiterLeftAfterTheStartStillRunsAndCounts) {
    using namespace boost::asio::experimental::awaitable_operators;
    SchedulerRuntime rt = start_scheduler_runtime_with_limit(4);
    const std::uint64_t completed_before = kind_counters("test_left").completed();
    Blocker blocker;
    std::atomic<bool> finished{false};
    auto work = [&, g = blocker.gate] {
        g.wait();
        finished = true;
        return 1;
    };
    // The waiter gives up after 30 ms, while the job holds the worker.
    auto raced = run_async_blocking([](SchedulerRuntime* rt, decltype(work) w) -> Task<std::size_t> {
        auto r = co_await (submit_on<int>(rt, spec("left", "test_left"), std::move(w)) || qel::kit::sleep(30ms));
        co_return r.index();
    }(&rt, work));
    EXPECT_EQ(raced, 1u);
    EXPECT_EQ(rt.state->active.load(), 1u);
    blocker.release.set_value();
    // The job is counted after it is marked as no longer running: wait for the count.
    wait_until([&] { return kind_counters("test_left").completed() == completed_before + 1; });
    EXPECT_EQ(rt.state->active.load(), 0u);
    EXPECT_TRUE(finished);
    EXPECT_EQ(submit_now<int>(&rt, spec("next", "test_left"), [] { return 2; }).value(), 2);
}

TEST_F(UserCodeFreshProcess, AClosedInterpreterGateMakesTheWorkerRefuseJobs) {
    in_fresh_process([] {
        SchedulerRuntime rt = start_scheduler_runtime_with_limit(4);
        EXPECT_EQ(submit_now<int>(&rt, spec("before", "test_gate"), [] { return 1; }).value(), 1);
        EXPECT_TRUE(user_code_interpreter_gate().close_and_wait(10ms));
        bool ran = false;
        auto out = submit_now<int>(&rt, spec("after", "test_gate"), [&] {
            ran = true;
            return 2;
        });
        EXPECT_FALSE(ran);
        ASSERT_FALSE(out);
        EXPECT_EQ(out.error(), SchedulerError(BackendFailed{"after", std::string(kInterpreterFinalizingMessage)}));
    });
}

TEST(UserCodeInterpreterGate, ClosingWaitsForEntriesInside) {
    InterpreterGate gate;
    ASSERT_TRUE(gate.try_enter());
    std::thread leaver([&] {
        std::this_thread::sleep_for(30ms);
        gate.leave();
    });
    EXPECT_TRUE(gate.close_and_wait(5s));
    EXPECT_FALSE(gate.try_enter());
    leaver.join();

    InterpreterGate stuck;
    ASSERT_TRUE(stuck.try_enter());
    EXPECT_FALSE(stuck.close_and_wait(10ms));  // bounded: an entry that never leaves
    EXPECT_TRUE(stuck.is_closed());
}

TEST(UserCodeWorker, CreationRecordFields) {
    auto bytes = build_worker_created_record((3ull << 20) + 5, 1.7e9);
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (std::string_view key : {"what", "RuntimeUserCodeWorkerThreadCreated", "thread_name", "qel-python-user-code",
                                 "backend", "single_queue_in_process_dedicated_thread", "active_capacity",
                                 "thread_local_allocator_virtual_bytes", "thread_local_allocator_virtual_mib",
                                 "timestamp", "level"})
        EXPECT_NE(text.find(key), std::string_view::npos) << key;
    EXPECT_LT(text.find("thread_local_allocator_virtual_bytes"), text.find("thread_local_allocator_virtual_mib"));
}

TEST_F(UserCodeFreshProcess, GracefulShutdownLeavesUserCodeRunning) {
    in_fresh_process([] {
        run_graceful_shutdown();
        EXPECT_FALSE(user_code_interpreter_gate().is_closed());
        EXPECT_EQ(submit_now<int>(nullptr, spec("after shutdown", "test_shutdown"), [] { return 3; }).value(), 3);
    });
}
