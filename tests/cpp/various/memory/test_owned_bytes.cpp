#include "various/memory/owned_bytes.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "various/memory/allocator.hpp"
#include "../../test_values.hpp"

using namespace qel::various::memory;
using namespace qel::layout_types;
using namespace test_values;

namespace {

Bytes bytes_of(const Any0_& a) {
    auto b = a.to_bytes();
    return Bytes(b.begin(), b.end());
}

// The element that starts `offset` bytes into the value, read in place.
Any0_ element_at(const Any0_& parent, std::size_t offset) {
    return qel_value_from_pointer_no_copy(*parent.ptr_to_data() + offset);
}

}  // namespace

// Where a kept value's bytes come from: none for inline values, a copy of shelf bytes (the
// handle rebased onto it, the shelf free to be given back), and a share of the block of the
// value it was read out of, which outlives that value.
TEST(OwnedBytes, CopiesShelfBytesAndSharesTheParentsBlock) {
    std::thread t([] {
        const OwnedBytesCount before = owned_bytes_count();
        OwnedValue inline_value = own_value(qel_value_from_pointer_no_copy(i32(7).data()));
        EXPECT_EQ(inline_value.owner, nullptr);

        const Bytes encoded = array1({str_short("one"), i64(2), str_short("three")});
        ShelfCallScope call;
        Any0_ on_shelf = qel_value_from_pointer(encoded.data());  // a copy on this thread's shelf
        OwnedValue parent = own_value(on_shelf);
        ASSERT_NE(parent.owner, nullptr);
        EXPECT_NE(*parent.value.ptr_to_data(), *on_shelf.ptr_to_data());
        EXPECT_EQ(parent.value.variant(), on_shelf.variant());
        EXPECT_EQ(bytes_of(parent.value), encoded);
        EXPECT_EQ(owned_bytes_count().blocks, before.blocks + 1);
        EXPECT_EQ(owned_bytes_count().bytes, before.bytes + encoded.size());

        const std::size_t third = 2 + str_short("one").size() + i64(2).size();
        OwnedValue child = own_value(element_at(parent.value, third));
        EXPECT_EQ(child.owner, parent.owner);  // shared, not copied
        EXPECT_EQ(bytes_of(child.value), str_short("three"));
        EXPECT_EQ(owned_bytes_count().blocks, before.blocks + 1);

        // The same bytes outside any block (here: a test vector) are copied.
        OwnedValue outside = own_value(qel_value_from_pointer_no_copy(encoded.data()));
        EXPECT_NE(outside.owner, nullptr);
        EXPECT_NE(outside.owner, parent.owner);
        release(outside.owner);

        release(parent.owner);
        EXPECT_EQ(bytes_of(child.value), str_short("three"));  // the share keeps the block
        release(child.owner);
        EXPECT_EQ(owned_bytes_count().blocks, before.blocks);
        EXPECT_EQ(owned_bytes_count().bytes, before.bytes);
    });
    t.join();
}

// Blocks made on one thread are shared and given back on others.
TEST(OwnedBytes, SharedAndReleasedAcrossThreads) {
    const OwnedBytesCount before = owned_bytes_count();
    const Bytes encoded = array1({str_short("shared"), i32(1)});
    OwnedValue parent = own_value(qel_value_from_pointer_no_copy(encoded.data()));
    std::vector<std::thread> threads;
    std::vector<OwnedValue> views(8);
    for (std::size_t i = 0; i < views.size(); ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 1000; ++k) {
                OwnedValue v = own_value(element_at(parent.value, 2));
                retain(v.owner);
                release(v.owner);
                if (k + 1 < 1000) release(v.owner);
                else views[i] = v;
            }
        });
    for (auto& t : threads) t.join();
    release(parent.owner);
    for (const OwnedValue& v : views) {
        EXPECT_EQ(v.owner, parent.owner);
        EXPECT_EQ(bytes_of(v.value), str_short("shared"));
    }
    for (const OwnedValue& v : views) release(v.owner);
    EXPECT_EQ(owned_bytes_count().blocks, before.blocks);
}
