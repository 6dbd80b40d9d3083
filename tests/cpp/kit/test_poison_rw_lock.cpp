#include <gtest/gtest.h>

#include <stdexcept>

#include "../test_values.hpp"
#include "kit/poison_rw_lock.hpp"

using qel::kit::PoisonRwLock;

// Only a writer that unwinds poisons the lock; from then on readers and writers are told, and
// the `_or_panic` forms stop with the unwrap text.
TEST(PoisonRwLock, AWriterThatUnwindsPoisonsIt) {
    PoisonRwLock<int> lock(1);
    try {
        auto r = lock.read_or_panic();
        throw std::runtime_error("reader fails");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(lock.is_poisoned());
    {
        auto w = lock.write_or_panic();
        *w = 2;
    }
    EXPECT_EQ(*lock.read_or_panic(), 2);
    try {
        auto w = lock.write_or_panic();
        *w = 3;
        throw std::runtime_error("writer fails half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(lock.is_poisoned());
    auto r = lock.read();
    ASSERT_FALSE(r);
    EXPECT_EQ(*std::move(r.error()).into_inner(), 3);  // the data is still reachable
    EXPECT_FALSE(lock.write());
    EXPECT_EQ(test_values::panic_text([&] { lock.read_or_panic(); }),
              "called `Result::unwrap()` on an `Err` value: PoisonError { .. }");
}
