#include "state_machine_fx/small_vector.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "allocation_count.hpp"

namespace qel::state_machine_fx {
namespace {

using testing::allocations_during;

// Counts live objects, so a lost or doubled destruction shows.
struct Tracked {
    static inline int live = 0;
    int value;
    explicit Tracked(int v) : value(v) { ++live; }
    Tracked(const Tracked& o) : value(o.value) { ++live; }
    Tracked(Tracked&& o) noexcept : value(o.value) { o.value = -1; ++live; }
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) = default;
    ~Tracked() { --live; }
};

std::vector<int> values(const SmallVector<Tracked, 2>& v) {
    std::vector<int> out;
    for (const Tracked& t : v) out.push_back(t.value);
    return out;
}

TEST(SmallVector, KeepsTwoInlineAndSpillsTheThird) {
    SmallVector<int, 2> v;
    EXPECT_EQ(allocations_during([&] {
                  v.push_back(1);
                  v.push_back(2);
              }),
              0u);
    EXPECT_FALSE(v.spilled());
    EXPECT_GT(allocations_during([&] { v.push_back(3); }), 0u);
    EXPECT_TRUE(v.spilled());
    v.push_back(4);
    v.push_back(5);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(SmallVector, MovesAndCopiesKeepElementsAndLifetimes) {
    for (int count : {0, 1, 2, 3, 7}) {
        SCOPED_TRACE(count);
        Tracked::live = 0;
        {
            SmallVector<Tracked, 2> a;
            std::vector<int> expected;
            for (int i = 0; i < count; ++i) {
                a.emplace_back(i * 10);
                expected.push_back(i * 10);
            }
            SmallVector<Tracked, 2> copy(a);
            EXPECT_EQ(values(copy), expected);
            SmallVector<Tracked, 2> moved(std::move(a));
            EXPECT_EQ(values(moved), expected);
            EXPECT_TRUE(a.empty());
            a.emplace_back(99);  // a moved-from vector is usable again
            SmallVector<Tracked, 2> assigned;
            assigned.emplace_back(5);
            assigned = std::move(moved);
            EXPECT_EQ(values(assigned), expected);
            assigned = copy;
            EXPECT_EQ(values(assigned), expected);
            EXPECT_TRUE(moved.empty());
            EXPECT_EQ(Tracked::live, 2 * count + 1);  // copy, assigned and a
        }
        EXPECT_EQ(Tracked::live, 0);
    }
}

TEST(SmallVector, HoldsMoveOnlyElements) {
    SmallVector<std::unique_ptr<std::string>, 2> v;
    for (int i = 0; i < 4; ++i) v.push_back(std::make_unique<std::string>(std::to_string(i)));
    SmallVector<std::unique_ptr<std::string>, 2> w(std::move(v));
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(*w[3], "3");
    w.pop_back();
    EXPECT_EQ(*w.back(), "2");
}

TEST(SmallVector, PushingOwnElementWhileFullSurvivesTheGrowth) {
    SmallVector<std::string, 2> v{std::string(40, 'a'), std::string(40, 'b')};
    v.push_back(v[0]);
    EXPECT_EQ(v[2], std::string(40, 'a'));
}

}  // namespace
}  // namespace qel::state_machine_fx
