#include <gtest/gtest.h>

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kit/async/async.hpp"

using namespace qel::kit;
using namespace std::chrono_literals;

namespace {
RuntimeConfig small_runtime(std::size_t workers = 2) {
    RuntimeConfig c;
    c.worker_threads = workers;
    c.max_blocking_threads = 4;
    c.thread_name = "qel-test-async";
    return c;
}
}  // namespace

TEST(Channel, TrySendTellsFullFromClosed) {
    auto [tx, rx] = channel<int>(2);
    EXPECT_TRUE(tx.try_send(1));
    auto permit = tx.try_reserve();
    ASSERT_TRUE(permit);  // holds the second place
    auto full = tx.try_send(3);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().kind, TrySendErrorKind::Full);
    EXPECT_EQ(full.error().value, 3);
    EXPECT_EQ(try_send_error_text(full.error().kind), "no available capacity");
    EXPECT_EQ(tx.try_reserve().error(), TrySendErrorKind::Full);

    std::move(*permit).send(2);
    EXPECT_EQ(rx.try_recv().value(), 1);  // frees a place
    EXPECT_TRUE(tx.try_send(3));
    EXPECT_EQ(rx.try_recv().value(), 2);
    EXPECT_EQ(rx.try_recv().value(), 3);
    EXPECT_EQ(rx.try_recv().error(), TryRecvError::Empty);

    rx.close();
    auto closed = tx.try_send(4);
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().kind, TrySendErrorKind::Closed);
    EXPECT_EQ(try_send_error_text(closed.error().kind), "channel closed");
    EXPECT_TRUE(tx.is_closed());
}

TEST(Channel, DroppedPermitReturnsItsPlace) {
    auto [tx, rx] = channel<int>(1);
    { auto p = tx.try_reserve(); ASSERT_TRUE(p); EXPECT_EQ(tx.capacity(), 0u); }
    EXPECT_EQ(tx.capacity(), 1u);
    EXPECT_TRUE(tx.try_send(7));
}

TEST(Channel, ZeroCapacityPanics) {
    EXPECT_THROW(channel<int>(0), qel::Panic);
}

TEST(Channel, WaitingSendersAndReceiverAcrossThreads) {
    Runtime rt(small_runtime(3));
    auto [tx, rx] = channel<int>(2);
    constexpr int kPerSender = 200, kSenders = 4;
    std::vector<JoinHandle<void>> senders;
    for (int s = 0; s < kSenders; ++s) {
        senders.push_back(spawn(rt.executor(), [](Sender<int> tx, int base) -> Task<void> {
            for (int i = 0; i < kPerSender; ++i) {
                auto r = co_await tx.send(base + i);
                if (!r) qel::panic("receiver gone");
            }
        }(tx, s * kPerSender)));
    }
    { auto drop = std::move(tx); }  // only the tasks hold senders now
    long sum = rt.block_on([](Receiver<int>& rx) -> Task<long> {
        long total = 0;
        while (auto v = co_await rx.recv()) total += *v;
        co_return total;  // every sender is gone
    }(rx));
    constexpr long n = kPerSender * kSenders;
    EXPECT_EQ(sum, n * (n - 1) / 2);
    for (auto& h : senders) EXPECT_TRUE(h.blocking_join());
}

TEST(Channel, SendFailsWhenReceiverGoesWhileWaiting) {
    Runtime rt(small_runtime());
    auto [tx, rx] = channel<std::string>(1);
    ASSERT_TRUE(tx.try_send("first"));
    auto waiting = spawn(rt.executor(), [](Sender<std::string> tx) -> Task<std::string> {
        auto r = co_await tx.send("second");
        co_return r ? std::string("sent") : r.error().value;
    }(tx));
    std::this_thread::sleep_for(5ms);  // let the sender start waiting; the result holds either way
    { auto gone = std::move(rx); }
    EXPECT_EQ(waiting.blocking_join().value(), "second");
}

TEST(Channel, BlockingRecvOnAPlainThread) {
    auto [tx, rx] = channel<int>(4);
    std::thread producer([tx = std::move(tx)] {
        for (int i = 1; i <= 10; ++i) ASSERT_TRUE(tx.blocking_send(i));
    });
    int sum = 0;
    while (auto v = rx.blocking_recv()) sum += *v;
    producer.join();
    EXPECT_EQ(sum, 55);
}

TEST(OneShot, DeliversOrReportsTheOtherSideGone) {
    {
        auto [tx, rx] = oneshot<int>();
        EXPECT_EQ(rx.try_recv().error(), TryRecvError::Empty);
        EXPECT_TRUE(std::move(tx).send(5));
        EXPECT_EQ(rx.try_recv().value(), 5);
    }
    {
        auto [tx, rx] = oneshot<int>();
        { auto gone = std::move(tx); }
        EXPECT_EQ(rx.blocking_recv().error(), RecvError::Closed);
    }
    {
        auto [tx, rx] = oneshot<std::string>();
        EXPECT_FALSE(tx.is_closed());
        rx.close();
        EXPECT_TRUE(tx.is_closed());
        auto back = std::move(tx).send("kept");
        ASSERT_FALSE(back);
        EXPECT_EQ(back.error(), "kept");
    }
}

TEST(OneShot, AwaitedAcrossThreads) {
    Runtime rt(small_runtime());
    auto [tx, rx] = oneshot<int>();
    std::thread t([tx = std::move(tx)]() mutable {
        std::this_thread::sleep_for(2ms);
        (void)std::move(tx).send(42);
    });
    auto got = rt.block_on(rx.recv());
    t.join();
    EXPECT_EQ(got.value(), 42);
}

TEST(Select, LosingReceiveIsCancelledAndLeavesTheValue) {
    using namespace boost::asio::experimental::awaitable_operators;
    Runtime rt(small_runtime());
    auto [tx, rx] = channel<int>(1);
    auto which = rt.block_on([](Receiver<int>& rx) -> Task<std::size_t> {
        auto r = co_await (rx.recv() || sleep(1ms));
        co_return r.index();
    }(rx));
    EXPECT_EQ(which, 1u);  // the timer won
    ASSERT_TRUE(tx.try_send(9));
    EXPECT_EQ(rx.try_recv().value(), 9);  // the cancelled receive took nothing
}

TEST(CancellationToken, ParentCancelsChildrenNotTheOtherWay) {
    CancellationToken root;
    auto child = root.child_token();
    auto grandchild = child.child_token();
    auto sibling = root.child_token();
    child.cancel();
    EXPECT_TRUE(child.is_cancelled());
    EXPECT_TRUE(grandchild.is_cancelled());
    EXPECT_FALSE(root.is_cancelled());
    EXPECT_FALSE(sibling.is_cancelled());
    root.cancel();
    EXPECT_TRUE(sibling.is_cancelled());
    EXPECT_TRUE(root.child_token().is_cancelled());  // made after the cancel
    { auto g = CancellationToken().drop_guard(); }
    CancellationToken t;
    { auto g = t.drop_guard(); }
    EXPECT_TRUE(t.is_cancelled());
}

TEST(CancellationToken, WakesAwaitingTasks) {
    Runtime rt(small_runtime());
    CancellationToken root;
    std::vector<JoinHandle<int>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(spawn(rt.executor(), [](CancellationToken t, int i) -> Task<int> {
            co_await t.cancelled();
            co_return i;
        }(root.child_token(), i)));
    root.cancel();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(waiters[i].blocking_join().value(), i);
}

TEST(TaskTracker, WaitsForClosedAndEmpty) {
    Runtime rt(small_runtime());
    TaskTracker tracker;
    CancellationToken release;
    for (int i = 0; i < 3; ++i)
        tracker.spawn(rt.executor(), [](CancellationToken t) -> Task<void> { co_await t.cancelled(); }(release));
    tracker.spawn(rt.executor(), []() -> Task<void> { qel::panic("tracked task fails"); co_return; }());
    EXPECT_EQ(rt.block_on([](TaskTracker& t) -> Task<bool> {
        using namespace boost::asio::experimental::awaitable_operators;
        auto r = co_await (t.wait() || sleep(2ms));  // not closed yet: cannot finish
        co_return r.index() == 0;
    }(tracker)), false);
    tracker.close();
    release.cancel();
    tracker.wait_blocking();
    EXPECT_EQ(tracker.len(), 0u);
}

TEST(Spawn, PanicIsCaughtAndReportedToTheJoiner) {
    Runtime rt(small_runtime(1));
    auto h = spawn(rt.executor(), []() -> Task<int> {
        qel::panic("task failed on purpose");
        co_return 1;
    }());
    auto r = h.blocking_join();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, JoinError::Kind::Panicked);
    EXPECT_EQ(r.error().message, "task failed on purpose");
    // The worker survived: the runtime still runs tasks.
    EXPECT_EQ(spawn(rt.executor(), []() -> Task<int> { co_return 3; }()).blocking_join().value(), 3);
}

TEST(Spawn, WithoutRuntimePanics) {
    EXPECT_THROW(spawn([]() -> Task<void> { co_return; }()), qel::Panic);
}
