// The raw-memory operations read only memory the system knows: values on a shelf are read, any
// other address (the stack, the heap, past a region's end) is refused before it is read.
#include <gtest/gtest.h>

#include <cstring>

#include "../../test_values.hpp"
#include "layout_types/inline_number.hpp"
#include "union_types/type_bytes.hpp"
#include "various/memory/allocator.hpp"

using namespace test_values;
using namespace qel::layout_types;

namespace qel::qel_functions {
namespace qel_function_592f66fc6ad0d17de9f3_547665765756 {
Bytes_ qel_method_3e56d5dbeb1495fd4e2c_547665765756(const Int_& raw_pointer, const Int_& size);
}
namespace qel_function_98893022c1d8c7312bba_547665765756 {
Int_ qel_method_0d971de1bbb17f6f10c6_547665765756(const Int_& raw_pointer);
}
namespace qel_function_4858bd2ad8e58e693b33_547665765756 {
Any0_ qel_method_8fe90daa9cb04ae57399_547665765756(const Int_& raw_pointer);
}
namespace qel_function_aa89e84e1eb7d5679109_547665765756 {
Bool_ qel_method_c29b9a00c16619ae68c1_547665765756(const UInt64_& data_flow_arg);
}
}  // namespace qel::qel_functions

namespace {

namespace qf = qel::qel_functions;

Int_ address_of(const void* p) { return *uint64_value(reinterpret_cast<std::uint64_t>(p)).to_Int(); }
Int_ number(std::uint64_t n) { return *uint64_value(n).to_Int(); }

Bytes raw_bytes(const void* p, std::uint64_t n) {
    auto b = qf::qel_function_592f66fc6ad0d17de9f3_547665765756::qel_method_3e56d5dbeb1495fd4e2c_547665765756(
        address_of(p), number(n));
    auto data = b.data_as_bytes();
    return Bytes(data.begin(), data.end());
}
std::uint64_t size_at(const void* p) {
    return *qf::qel_function_98893022c1d8c7312bba_547665765756::qel_method_0d971de1bbb17f6f10c6_547665765756(
                address_of(p))
                .to_u64();
}
Any0_ value_at(const void* p) {
    return qf::qel_function_4858bd2ad8e58e693b33_547665765756::qel_method_8fe90daa9cb04ae57399_547665765756(address_of(p));
}
void poke(const void* p) {
    qf::qel_function_aa89e84e1eb7d5679109_547665765756::qel_method_c29b9a00c16619ae68c1_547665765756(
        *uint64_value(reinterpret_cast<std::uint64_t>(p)).as<UInt64_>());
}

}  // namespace

TEST(RawMemory, ValuesOnTheShelfAreRead) {
    const Bytes text = {17, 3, 'a', 'b', 'c'};
    const std::uint8_t* on_shelf = copy_to_shelf(text);
    EXPECT_EQ(raw_bytes(on_shelf, 5), text);
    EXPECT_EQ(raw_bytes(on_shelf, 0), Bytes{});
    EXPECT_EQ(size_at(on_shelf), 5u);
    const std::uint8_t* float_on_shelf = copy_to_shelf(f64(1.5));
    EXPECT_EQ(size_at(float_on_shelf), 9u);
    const Any0_ v = value_at(on_shelf);
    ASSERT_EQ(v.variant(), Any0Variant::StringShort);
    EXPECT_EQ(v.narrow<String_>()->as_str(), "abc");
    EXPECT_NO_THROW(poke(on_shelf));
}

TEST(RawMemory, AddressesOutsideKnownMemoryAreRefused) {
    const Bytes text = {17, 3, 'a', 'b', 'c'};
    std::uint8_t on_stack[5];
    std::memcpy(on_stack, text.data(), 5);
    const auto on_heap = std::make_unique<std::uint8_t[]>(5);
    std::memcpy(on_heap.get(), text.data(), 5);
    for (const void* p : {static_cast<const void*>(on_stack), static_cast<const void*>(on_heap.get()),
                          reinterpret_cast<const void*>(8)}) {
        EXPECT_THROW(raw_bytes(p, 5), qel::Panic);
        EXPECT_THROW(size_at(p), qel::Panic);
        EXPECT_THROW(value_at(p), qel::Panic);
        EXPECT_THROW(poke(p), qel::Panic);
    }
    // A range that starts inside the shelf but runs past its end.
    const std::uint64_t end = qel::various::memory::borrow_shelf_allocator()->end;
    const auto* last = reinterpret_cast<const std::uint8_t*>(end - 1);
    EXPECT_NO_THROW(raw_bytes(last, 1));
    EXPECT_THROW(raw_bytes(last, 2), qel::Panic);
}

TEST(RawMemory, ValuesThatRunPastTheirRegionAreRefused) {
    // A string header at the last bytes of the shelf claiming more text than the shelf holds.
    const std::uint64_t end = qel::various::memory::borrow_shelf_allocator()->end;
    auto* near_end = reinterpret_cast<std::uint8_t*>(end - 2);
    near_end[0] = 17;
    near_end[1] = 200;
    EXPECT_THROW(size_at(near_end), qel::Panic);
    EXPECT_THROW(value_at(near_end), qel::Panic);
    near_end[0] = near_end[1] = 0;
}
