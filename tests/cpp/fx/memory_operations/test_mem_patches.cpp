#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "fx/memory_operations/memory_operations.hpp"
#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/inline_number.hpp"
#include "union_types/type_bytes.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

using namespace qel::layout_types;
using namespace qel::fx::memory_operations;
namespace mem = qel::various::memory;
namespace tsm = qel::fx::type_store_manager;

namespace {

using Region = std::vector<std::uint8_t>;

Any0_ bytes_value(const Region& data) { return to_any0(qel::union_types::to_Bytes(data)); }
Any0_ u8_value(std::uint8_t v) {
    static std::vector<std::vector<std::uint8_t>> keep;
    keep.push_back({79, v});
    return qel_value_from_pointer(keep.back().data());
}

Any0_ mem_write(std::uint64_t offset, const Region& data) {
    return Any0_::from(mem::EntityMut("MemWrite", mem::Shelf::Default)
                           .add_field("offset", uint64_value(offset))
                           .add_field("data", bytes_value(data))
                           .freeze());
}
Any0_ write_constant(std::uint64_t offset, std::uint64_t length, const Any0_& val) {
    return Any0_::from(mem::EntityMut("WriteConstant", mem::Shelf::Default)
                           .add_field("offset", uint64_value(offset))
                           .add_field("length", uint64_value(length))
                           .add_field("val", val)
                           .freeze());
}
Any0_ copy_content(std::uint64_t src, std::uint64_t trg, std::uint64_t length) {
    return Any0_::from(mem::EntityMut("CopyBufferContent", mem::Shelf::Default)
                           .add_field("offset_src", uint64_value(src))
                           .add_field("offset_trg", uint64_value(trg))
                           .add_field("length", uint64_value(length))
                           .freeze());
}
Array_ patches(std::initializer_list<Any0_> elements) {
    auto a = mem::ArrayMut(mem::Shelf::Default);
    for (const Any0_& e : elements) a = std::move(a).append(e);
    return std::move(a).freeze();
}

Region counting(std::size_t n) {
    Region r(n);
    std::iota(r.begin(), r.end(), std::uint8_t{0});
    return r;
}

std::string decode_failure(const Array_& a) {
    auto r = resolve_patches_owned(a);
    return r ? "decoded" : r.error().text();
}

std::string panic_text(Region& region, const Array_& a) {
    try {
        (void)unsafe_apply_mem_patches(region, false, a);
    } catch (const qel::Panic& p) {
        return p.what();
    }
    return "applied";
}

TEST(MemPatches, DecodingNamesTheFirstBadElementAndField) {
    EXPECT_EQ(decode_failure(patches({})), "decoded");
    EXPECT_EQ(decode_failure(patches({int64_value(1)})), "memory patch element 0 is not an Entity");
    const Any0_ person = Any0_::from(mem::EntityMut("Person", mem::Shelf::Default).add_field("offset", uint64_value(0)).freeze());
    EXPECT_EQ(decode_failure(patches({person})),
              "memory patch element 0 is not MemWrite, CopyBufferContent, or WriteConstant");
    const Any0_ signed_offset = Any0_::from(mem::EntityMut("MemWrite", mem::Shelf::Default)
                                                .add_field("offset", int64_value(0))
                                                .add_field("data", bytes_value({1}))
                                                .freeze());
    EXPECT_EQ(decode_failure(patches({mem_write(0, {1}), signed_offset})),
              "memory patch element 1 field 'offset' is missing or is not UInt64");
    EXPECT_EQ(decode_failure(patches({write_constant(0, 1, uint64_value(7))})),
              "memory patch element 0 field 'val' is missing or is not UInt8");
    const Any0_ no_data = Any0_::from(mem::EntityMut("MemWrite", mem::Shelf::Default).add_field("offset", uint64_value(0)).freeze());
    EXPECT_EQ(decode_failure(patches({no_data})), "memory patch element 0 field 'data' is missing or is not Bytes");
}

TEST(MemPatches, DecodingFailureIsAnErrorValueAndWritesNothing) {
    tsm::override_unknown_entity_type_policy_for_testing(tsm::UnknownEntityTypePolicy::Generate);
    Region region = counting(8);
    auto r = unsafe_apply_mem_patches(region, true, patches({mem_write(0, {9, 9}), int64_value(1)}));
    tsm::override_unknown_entity_type_policy_for_testing(std::nullopt);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().get("what")->narrow<String_>()->as_str(), "memory patch element 1 is not an Entity");
    EXPECT_EQ(region, counting(8));
}

TEST(MemPatches, CommandsApplyInOrderAndCopiesMayOverlap) {
    Region region = counting(12);
    auto r = unsafe_apply_mem_patches(
        region, false,
        patches({write_constant(0, 3, u8_value(0xAA)), mem_write(2, {7, 8}), copy_content(0, 1, 6)}));
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->has_value());
    // After the first two: AA AA 07 08 04 05 ..., then bytes 0..5 moved one place up as through
    // a temporary copy.
    EXPECT_EQ(region, (Region{0xAA, 0xAA, 0xAA, 0x07, 0x08, 0x04, 0x05, 7, 8, 9, 10, 11}));
}

TEST(MemPatches, UndoRestoresOverlappingWritesAndEmptyArraysChangeNothing) {
    Region region = counting(10);
    const Array_ p = patches({mem_write(2, {1, 1, 1}), mem_write(3, {2, 2, 2}), copy_content(0, 6, 4)});
    auto undo = unsafe_apply_mem_patches(region, true, p);
    ASSERT_TRUE(undo.has_value() && undo->has_value());
    EXPECT_NE(region, counting(10));
    auto restored = unsafe_apply_mem_patches(region, false, **undo);
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(region, counting(10));

    auto empty_undo = unsafe_apply_mem_patches(region, true, patches({}));
    ASSERT_TRUE(empty_undo.has_value() && empty_undo->has_value());
    EXPECT_EQ((*empty_undo)->length(), 0u);
    EXPECT_EQ(region, counting(10));
}

TEST(MemPatches, RangesOutsideTheRegionStopBeforeAnyWrite) {
    Region region = counting(8);
    // The first command fits; the second ends one byte past the region.
    EXPECT_EQ(panic_text(region, patches({mem_write(0, {9}), mem_write(6, {1, 1, 1})})),
              "memory patch command 1 writes through byte 9, beyond the region's 8 bytes");
    EXPECT_EQ(panic_text(region, patches({copy_content(7, 0, 2)})),
              "memory patch command 0 reads through byte 9, beyond the region's 8 bytes");
    EXPECT_EQ(panic_text(region, patches({write_constant(~std::uint64_t{0}, 2, u8_value(1))})),
              "memory patch command 0 target range overflows: offset=18446744073709551615, length=2");
    EXPECT_EQ(panic_text(region, patches({copy_content(~std::uint64_t{0}, 0, 2)})),
              "memory patch command 0 source range overflows: offset=18446744073709551615, length=2");
    EXPECT_EQ(region, counting(8));
    // A target ending exactly at the region's end is inside.
    EXPECT_EQ(panic_text(region, patches({mem_write(6, {1, 1})})), "applied");
}

}  // namespace
