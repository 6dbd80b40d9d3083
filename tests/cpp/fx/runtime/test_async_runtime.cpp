#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "fx/runtime/async_runtime.hpp"
#include "fx/runtime/telemetry.hpp"
#include "kit/async/async.hpp"
#include "kit/panic.hpp"
#include "../../test_values.hpp"

using namespace qel::fx::runtime;
using qel::kit::Task;
using namespace std::chrono_literals;

namespace {

constexpr std::string_view kInfra = "QEL_RUNTIME_INFRA_THREADS";

using test_values::panic_text;

// Threads of this process whose OS name is `name`.
int os_threads_named(const std::string& name) {
    int n = 0;
    DIR* d = opendir("/proc/self/task");
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string line;
        std::getline(comm, line);
        n += line == name;
    }
    closedir(d);
    return n;
}

// Runs `body` in a fresh copy of this test binary, where SHARED_RUNTIME has not been used; the
// child reports success by its exit code.
// Failures in the child are written to its standard error, which the parent shows.
[[noreturn]] void exit_with_child_result() {
    const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const auto& part = result->GetTestPartResult(i);
        if (part.failed()) std::fprintf(stderr, "%s:%d: %s\n", part.file_name(), part.line_number(), part.message());
    }
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}
#define EXPECT_IN_FRESH_PROCESS(body) \
    EXPECT_EXIT({ body; exit_with_child_result(); }, ::testing::ExitedWithCode(0), "")

class FreshProcess : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

}  // namespace

TEST(RuntimeEnv, AutoOrPositiveIntegerTable) {
    struct Case {
        std::optional<std::string> raw;
        std::variant<std::size_t, std::string> expected;  // a value or the error's message
    };
    const std::string bad = std::string(kInfra) + " must be 'auto' or a positive integer, got ";
    const Case cases[] = {
        {std::nullopt, 6u},
        {"auto", 6u},
        {"AUTO", 6u},
        {" auto ", 6u},
        {"\u00A0Auto\u3000", 6u},  // Unicode white space is trimmed too
        {" 8 ", 8u},
        {"+8", 8u},
        {"08", 8u},
        {"1", 1u},
        {"18446744073709551615", std::size_t{18446744073709551615ull}},  // no upper bound
        {std::string("\xFF", 1), 6u},  // not UTF-8: the default
        {"0", std::string(kInfra) + " must be >= 1, got 0"},
        {"+0", std::string(kInfra) + " must be >= 1, got 0"},
        {"4x", bad + "\"4x\""},
        {"", bad + "\"\""},
        {"   ", bad + "\"   \""},
        {"-1", bad + "\"-1\""},
        {"+", bad + "\"+\""},
        {"-", bad + "\"-\""},
        {"++8", bad + "\"++8\""},
        {"8 8", bad + "\"8 8\""},
        {"18446744073709551616", bad + "\"18446744073709551616\""},
        {"\t4x\n", bad + "\"\\t4x\\n\""},  // the untrimmed value, debug-quoted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw ? "raw=[" + *c.raw + "]" : "unset");
        std::optional<std::string_view> raw;
        if (c.raw) raw = *c.raw;
        auto got = parse_auto_or_positive_usize_value(kInfra, raw, 6);
        if (auto* v = std::get_if<std::size_t>(&c.expected)) {
            ASSERT_TRUE(got) << got.error();
            EXPECT_EQ(*got, *v);
        } else {
            ASSERT_FALSE(got) << *got;
            EXPECT_EQ(got.error(), std::get<std::string>(c.expected));
        }
    }
}

TEST(RuntimeEnv, DefaultsFollowTheProcessorCount) {
    EXPECT_EQ(default_infra_threads(1), 2u);
    EXPECT_EQ(default_offload_thread_limit(1), 4u);
    EXPECT_EQ(default_infra_threads(8), 8u);
    EXPECT_EQ(default_offload_thread_limit(8), 8u);
    EXPECT_EQ(default_infra_threads(32), 32u);
    EXPECT_EQ(default_offload_thread_limit(32), 16u);
    EXPECT_EQ(default_infra_threads(std::nullopt), 4u);  // the OS cannot tell
    EXPECT_EQ(default_offload_thread_limit(std::nullopt), 4u);
}

TEST(RuntimeEnv, SettingsReadBothVariables) {
    std::map<std::string, std::string, std::less<>> env{{"QEL_RUNTIME_INFRA_THREADS", "3"},
                                                        {"QEL_RUNTIME_OFFLOAD_THREAD_LIMIT", " 5"}};
    auto lookup = [&](std::string_view n) -> std::optional<std::string> {
        auto it = env.find(n);
        return it == env.end() ? std::nullopt : std::optional(it->second);
    };
    auto s = read_shared_runtime_settings(lookup);
    EXPECT_EQ(s.worker_threads, 3u);
    EXPECT_EQ(s.max_blocking_threads, 5u);
    env["QEL_RUNTIME_OFFLOAD_THREAD_LIMIT"] = "0";
    EXPECT_EQ(panic_text([&] { read_shared_runtime_settings(lookup); }),
              "QEL_RUNTIME_OFFLOAD_THREAD_LIMIT must be >= 1, got 0");
}

TEST(SharedRuntimeCell, FailsAgainAfterAFailedBuild) {
    int reads = 0;
    SharedRuntime cell([&](std::string_view n) -> std::optional<std::string> {
        ++reads;
        if (n == "QEL_RUNTIME_INFRA_THREADS") return "0";
        return std::nullopt;
    });
    EXPECT_EQ(panic_text([&] { cell.get(); }), "QEL_RUNTIME_INFRA_THREADS must be >= 1, got 0");
    EXPECT_FALSE(cell.is_built());
    EXPECT_EQ(panic_text([&] { cell.get(); }), "Once instance has previously been poisoned");
    EXPECT_EQ(reads, 1);  // the second access does not try again
}

TEST_F(FreshProcess, NoRuntimeThreadBeforeFirstUseAndNAfter) {
    EXPECT_IN_FRESH_PROCESS({
        setenv("QEL_RUNTIME_INFRA_THREADS", " 3 ", 1);
        EXPECT_EQ(os_threads_named("qel-async"), 0);
        EXPECT_FALSE(SHARED_RUNTIME.is_built());
        EXPECT_EQ(SHARED_RUNTIME->config().worker_threads, 3u);
        EXPECT_EQ(os_threads_named("qel-async"), 3);
        EXPECT_EQ(os_threads_named("qel-runtime-thr"), 1);  // the collector, as the OS shows it
        // The collector records every worker as started.
        for (int i = 0; i < 5000; ++i) {
            auto records = RUNTIME_THREADS.lock_or_panic();
            auto snap = runtime_thread_records_to_snapshots(*records);
            if (snap.size() == 3) {
                for (auto& r : snap) {
                    EXPECT_EQ(r.name, "qel-async");
                    EXPECT_TRUE(r.alive);
                    EXPECT_EQ(r.start_count, 1u);
                    EXPECT_EQ(r.debug_thread_id.rfind("ThreadId(", 0), 0u);
                }
                break;
            }
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(runtime_thread_records_to_snapshots(*RUNTIME_THREADS.lock_or_panic()).size(), 3u);
    });
}

TEST_F(FreshProcess, BadVariableFailsTheFirstUseAndEveryLaterOne) {
    EXPECT_IN_FRESH_PROCESS({
        setenv("QEL_RUNTIME_OFFLOAD_THREAD_LIMIT", "4x", 1);
        EXPECT_EQ(panic_text([] { SHARED_RUNTIME.get(); }),
                  "QEL_RUNTIME_OFFLOAD_THREAD_LIMIT must be 'auto' or a positive integer, got \"4x\"");
        unsetenv("QEL_RUNTIME_OFFLOAD_THREAD_LIMIT");
        EXPECT_NE(panic_text([] { SHARED_RUNTIME.get(); }), "<no panic>");
        EXPECT_EQ(os_threads_named("qel-async"), 0);
    });
}

// With a single worker, a task blocks on a future that awaits another task of the runtime: the
// worker's role passes to a blocking thread, which runs the other task.
TEST_F(FreshProcess, OneWorkerTaskBlockingOnTheRuntimeCompletes) {
    EXPECT_IN_FRESH_PROCESS({
        setenv("QEL_RUNTIME_INFRA_THREADS", "1", 1);
        int got = run_async_blocking([]() -> Task<int> {
            auto outer = qel::kit::spawn([]() -> Task<int> {
                int inner = run_async_blocking([]() -> Task<int> {
                    auto other = qel::kit::spawn([]() -> Task<int> {
                        co_await qel::kit::sleep(1ms);
                        co_return 41;
                    }());
                    co_return (co_await other.join()).value();
                }());
                co_return inner + 1;
            }());
            co_return (co_await outer.join()).value();
        }());
        EXPECT_EQ(got, 42);
        EXPECT_EQ(SHARED_RUNTIME->config().worker_threads, 1u);
    });
}

TEST(RunAsyncBlocking, PanicInsideTheFutureIsRaisedOnTheCaller) {
    EXPECT_EQ(panic_text([] {
                  run_async_blocking([]() -> Task<void> {
                      co_await qel::kit::sleep(0ms);
                      qel::panic("future failed");
                  }());
              }),
              "future failed");
    EXPECT_EQ(qel::kit::Runtime::current(), nullptr);  // the runtime context was left again
    // The runtime is still usable.
    EXPECT_EQ(run_async_blocking([]() -> Task<int> { co_return 7; }()), 7);
}

TEST(RunAsyncBlocking, NestedOnTheCallingThreadCompletes) {
    auto caller = std::this_thread::get_id();
    int got = run_async_blocking([caller]() -> Task<int> {
        EXPECT_EQ(std::this_thread::get_id(), caller);  // polled on the calling thread
        EXPECT_EQ(qel::kit::Runtime::current(), &SHARED_RUNTIME.get());
        int inner = run_async_blocking([]() -> Task<int> {
            auto t = qel::kit::spawn([]() -> Task<int> { co_return 20; }());
            co_return (co_await t.join()).value();
        }());
        co_return inner * 2 + 2;
    }());
    EXPECT_EQ(got, 42);
}

TEST(RunAsyncBlocking, FromManyTasksWhileOthersProgress) {
    // More blocking tasks than workers: each lends its role, so the ticking task keeps going.
    std::size_t workers = SHARED_RUNTIME->config().worker_threads;
    std::atomic<int> ticks{0};
    qel::kit::CancellationToken stop;
    auto ticker = qel::kit::spawn(SHARED_RUNTIME->executor(), [](std::atomic<int>& ticks, qel::kit::CancellationToken stop) -> Task<void> {
        while (!stop.is_cancelled()) {
            ++ticks;
            co_await qel::kit::sleep(100us);
        }
    }(ticks, stop));
    std::vector<qel::kit::JoinHandle<int>> blockers;
    for (std::size_t i = 0; i < workers + 2; ++i) {
        blockers.push_back(qel::kit::spawn(SHARED_RUNTIME->executor(), [](std::atomic<int>& ticks) -> Task<int> {
            co_return run_async_blocking([](std::atomic<int>& ticks) -> Task<int> {
                int seen = ticks.load();
                while (ticks.load() < seen + 3) co_await qel::kit::sleep(100us);
                co_return 1;
            }(ticks));
        }(ticks)));
    }
    int done = 0;
    for (auto& b : blockers) done += b.blocking_join().value();
    stop.cancel();
    EXPECT_TRUE(ticker.blocking_join());
    EXPECT_EQ(done, static_cast<int>(workers + 2));
}

TEST(RunAsyncBlocking, InsideACurrentThreadRuntimeFails) {
    qel::kit::RuntimeConfig c;
    c.flavor = qel::kit::RuntimeFlavor::CurrentThread;
    qel::kit::Runtime rt(c);
    EXPECT_EQ(panic_text([&] {
                  rt.block_on([]() -> Task<int> { co_return run_async_blocking([]() -> Task<int> { co_return 1; }()); }());
              }),
              "can call blocking only when running on the multi-threaded runtime");
}
