#include "layout_types/array_iterators.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "kit/panic.hpp"

using namespace qel::layout_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

std::vector<Any0Variant> collect(ArrayIterator it) {
    std::vector<Any0Variant> out;
    while (auto v = it.next()) out.push_back(v->variant());
    return out;
}

std::string walk_panic(const Bytes& payload) {
    ArrayIterator it = ArrayIterator::contiguous(payload.data(), payload.data() + payload.size());
    try {
        while (it.next()) {}
    } catch (const qel::Panic& p) {
        return p.what();
    }
    return "<no panic>";
}

}  // namespace

TEST(ArrayIterator, SkipsFillerBlocks) {
    Bytes fillers = {1, 2, 2, 3, 9, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(collect(ArrayIterator::contiguous(fillers.data(), fillers.data() + fillers.size())).empty());
    EXPECT_TRUE(collect(ArrayIterator::contiguous(fillers.data(), fillers.data())).empty());

    Bytes mixed = {7, 0, 1, 8, 1, 2, 3, 0, 17, 0};
    EXPECT_EQ(collect(ArrayIterator::contiguous(mixed.data(), mixed.data() + mixed.size())),
              (std::vector{Any0Variant::Nil, Any0Variant::Bool, Any0Variant::StringShort}));
}

TEST(ArrayIterator, MalformedPayloadsPanic) {
    EXPECT_EQ(walk_panic({2, 1}), "invalid SpaceU8 block size: 1");
    EXPECT_EQ(walk_panic({3, 8, 0, 0, 0, 0, 0, 0, 0}), "invalid SpaceU64 block size: 8");
    EXPECT_EQ(walk_panic({2, 10, 0, 0}), "space block exceeds array boundary");
    // An element that runs past the end leaves the cursor beyond it.
    EXPECT_EQ(walk_panic({17, 5, 'a'}), "💥💥💥 iterator out of bounds for Array1_. We never should land here.💥💥💥");
}

TEST(ArrayIterator, AdvanceReportsTheShortfall) {
    Bytes three = {7, 0, 7, 0, 7, 0};
    ArrayIterator it = ArrayIterator::contiguous(three.data(), three.data() + three.size());
    EXPECT_EQ(it.advance_by(5), 2u);
    EXPECT_FALSE(it.next());
    EXPECT_FALSE(it.next());
    IteratorArrayPtr ptrs(three.data(), three.data() + three.size());
    EXPECT_EQ(ptrs.advance_by(2), 0u);
    EXPECT_EQ(*ptrs.next(), three.data() + 4);
}

TEST(ArrayIterator, EveryContiguousArrayForm) {
    Bytes a1 = {40, 4, 7, 0, 8, 1};
    Bytes a2 = {41, 4, 0, 0, 0, 0, 0, 0, 0, 7, 0, 8, 1};
    Bytes a3 = {42, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 1, 8};  // Nil, a 1-byte filler, Bool
    a3.push_back(0);
    a3[2] = static_cast<std::uint8_t>(a3.size());
    for (const Bytes* b : {&a1, &a2, &a3}) {
        auto arr = qel_value_from_pointer_no_copy(b->data()).narrow<Array_>();
        ASSERT_TRUE(arr);
        EXPECT_EQ(collect(arr->into_iter()), (std::vector{Any0Variant::Nil, Any0Variant::Bool}));
    }
}
