#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "kit/async/async.hpp"

using namespace qel::kit;
using namespace std::chrono_literals;

TEST(NamedThread, FullNameKeptBeyondTheOsLimit) {
    const std::string name = "qel-a-very-long-thread-name";
    std::atomic<bool> checked{false};
    std::string seen;
    auto t = spawn_named_thread(name, [&] {
        seen = current_thread_name().value_or("");
        char os[32] = {};
        pthread_getname_np(pthread_self(), os, sizeof os);
        EXPECT_STREQ(os, "qel-a-very-long");
        EXPECT_EQ(count_live_threads_named(name), 1u);
        checked = true;
    });
    t.join();
    EXPECT_TRUE(checked);
    EXPECT_EQ(seen, name);
    EXPECT_EQ(count_live_threads_named(name), 0u);  // gone with the thread
    EXPECT_EQ(os_thread_name("abcdefghijklmn\xC3\xA9"), "abcdefghijklmn");  // no split character
}

TEST(NamedThread, PanicAtTheTopDoesNotEndTheProcess) {
    spawn_named_thread("qel-test-panics", [] { qel::panic("thread body failed"); }).join();
    SUCCEED();
}

TEST(Runtime, HooksRunOnEveryRuntimeThread) {
    std::atomic<int> started{0}, stopped{0};
    {
        RuntimeConfig c;
        c.worker_threads = 3;
        c.max_blocking_threads = 2;
        c.thread_name = "qel-test-hooks";
        c.on_thread_start = [&] {
            EXPECT_EQ(current_thread_name(), "qel-test-hooks");
            ++started;
        };
        c.on_thread_stop = [&] { ++stopped; };
        Runtime rt(c);
        EXPECT_EQ(rt.block_on(rt.spawn_blocking([] { return 5; })), 5);
        EXPECT_EQ(count_live_threads_named("qel-test-hooks"), 4u);
    }
    EXPECT_EQ(started.load(), 4);
    EXPECT_EQ(stopped.load(), 4);
}

TEST(Runtime, BlockingPoolRespectsItsCap) {
    RuntimeConfig c;
    c.worker_threads = 1;
    c.max_blocking_threads = 2;
    c.thread_name = "qel-test-pool";
    Runtime rt(c);
    std::atomic<int> running{0}, peak{0};
    std::vector<JoinHandle<void>> jobs;
    for (int i = 0; i < 6; ++i)
        jobs.push_back(spawn(rt.executor(), rt.spawn_blocking([&] {
            int now = ++running;
            int p = peak.load();
            while (now > p && !peak.compare_exchange_weak(p, now)) {}
            std::this_thread::sleep_for(2ms);
            --running;
        })));
    for (auto& j : jobs) EXPECT_TRUE(j.blocking_join());
    EXPECT_LE(peak.load(), 2);
    EXPECT_LE(rt.blocking_threads(), 2u);
}

TEST(Runtime, BlockingJobExceptionReachesTheAwaiter) {
    RuntimeConfig c;
    c.worker_threads = 1;
    c.thread_name = "qel-test-pool";
    Runtime rt(c);
    try {
        rt.block_on(rt.spawn_blocking([]() -> int { qel::panic("blocking job failed"); }));
        FAIL();
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "blocking job failed");
    }
}

// A single worker blocks on a future that needs another task of the same runtime: it lends its
// scheduling role to a blocking thread, which runs that task.
TEST(Runtime, BlockInPlaceOnTheOnlyWorkerDoesNotDeadlock) {
    RuntimeConfig c;
    c.worker_threads = 1;
    c.max_blocking_threads = 2;
    c.thread_name = "qel-test-bip";
    Runtime rt(c);
    auto outer = spawn(rt.executor(), [](Runtime& rt) -> Task<int> {
        int v = block_in_place([&] {
            return rt.block_on([]() -> Task<int> {
                auto inner = spawn([]() -> Task<int> {
                    co_await sleep(1ms);
                    co_return 20;
                }());
                auto r = co_await inner.join();
                co_return r.value() + 1;
            }());
        });
        // Back as a worker: tasks keep running here.
        co_await sleep(1ms);
        co_return v * 2;
    }(rt));
    EXPECT_EQ(outer.blocking_join().value(), 42);
}

// The blocked worker itself hands work to a task of the runtime and waits for its answer: what
// it posts while blocked must reach the stand-in.
TEST(Runtime, BlockedWorkerFeedsAnotherTask) {
    RuntimeConfig c;
    c.worker_threads = 1;
    c.max_blocking_threads = 1;
    c.thread_name = "qel-test-bip";
    Runtime rt(c);
    auto [tx, rx] = channel<OneShotSender<int>>(1);
    auto server = spawn(rt.executor(), [](Receiver<OneShotSender<int>> rx) -> Task<void> {
        while (auto reply = co_await rx.recv()) (void)std::move(*reply).send(7);
    }(std::move(rx)));
    auto client = spawn(rt.executor(), [](Runtime& rt, Sender<OneShotSender<int>> tx) -> Task<int> {
        co_await sleep(1ms);  // the server is waiting by now
        co_return block_in_place([&] {
            return rt.block_on([](Sender<OneShotSender<int>> tx) -> Task<int> {
                auto [reply_tx, reply_rx] = oneshot<int>();
                (void)tx.try_send(std::move(reply_tx));  // wakes the server from this thread
                co_return (co_await reply_rx.recv()).value();
            }(tx));
        });
    }(rt, tx));
    EXPECT_EQ(client.blocking_join().value(), 7);
    { auto drop = std::move(tx); }
    EXPECT_TRUE(server.blocking_join());
}

TEST(Runtime, CurrentThreadRuntimeRefusesBlockInPlace) {
    RuntimeConfig c;
    c.flavor = RuntimeFlavor::CurrentThread;
    Runtime rt(c);
    EXPECT_EQ(rt.block_on([]() -> Task<int> {
        auto h = spawn([]() -> Task<int> { co_return 4; }());
        co_return (co_await h.join()).value();
    }()), 4);
    try {
        rt.block_on([]() -> Task<void> {
            block_in_place([] {});
            co_return;
        }());
        FAIL();
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "can call blocking only when running on the multi-threaded runtime");
    }
}
