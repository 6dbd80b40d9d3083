#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "kit/lazy_cell.hpp"
#include "kit/panic.hpp"
#include "kit/poison_mutex.hpp"

using namespace qel::kit;

TEST(LazyCell, InitialisesOnceAcrossThreads) {
    LazyCell<int> cell;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] { EXPECT_EQ(cell.get_or_init([&] { ++runs; return 7; }), 7); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(*cell.get(), 7);
}

TEST(LazyCell, StaysFailedAfterAFailedInitialisation) {
    LazyCell<int> cell;
    EXPECT_THROW(cell.get_or_init([]() -> int { qel::panic("boom"); }), qel::Panic);
    EXPECT_TRUE(cell.is_failed());
    EXPECT_EQ(cell.get(), nullptr);
    try {
        cell.get_or_init([] { return 1; });
        FAIL() << "a failed cell must fail again";
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "Once instance has previously been poisoned");
    }
}

TEST(PoisonMutex, GuardReleasedDuringUnwindPoisons) {
    PoisonMutex<std::vector<int>> m;
    m.lock_or_panic()->push_back(1);
    EXPECT_FALSE(m.is_poisoned());
    try {
        auto g = m.lock_or_panic();
        g->push_back(2);
        throw std::runtime_error("fail while holding");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(m.is_poisoned());
    auto r = m.lock();
    ASSERT_FALSE(r.has_value());
    auto g = std::move(r.error()).into_inner();  // the data is still reachable
    EXPECT_EQ(g->size(), 2u);
}

TEST(PoisonMutex, LockOrPanicUsesTheUnwrapText) {
    PoisonMutex<int> m;
    try { auto g = m.lock_or_panic(); throw 1; } catch (int) {}
    try {
        m.lock_or_panic();
        FAIL();
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "called `Result::unwrap()` on an `Err` value: PoisonError { .. }");
    }
}

TEST(PoisonMutex, TryLockAnswersOkBusyOrPoisonedWithoutWaiting) {
    PoisonMutex<int> m(5);
    {
        auto r = m.try_lock();
        EXPECT_EQ(r.state, TryLockState::ok);
        ASSERT_TRUE(r.guard.has_value());
        EXPECT_EQ(**r.guard, 5);
        // Held here: another thread is told busy at once and gets no guard.
        std::thread([&] {
            auto other = m.try_lock();
            EXPECT_EQ(other.state, TryLockState::busy);
            EXPECT_FALSE(other.guard.has_value());
        }).join();
    }
    try { auto g = m.try_lock(); **g.guard = 6; throw 1; } catch (int) {}
    auto r = m.try_lock();
    EXPECT_EQ(r.state, TryLockState::poisoned);
    ASSERT_TRUE(r.guard.has_value());
    EXPECT_EQ(**r.guard, 6);  // a poisoned mutex still hands its data over
}
