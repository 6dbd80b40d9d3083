#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "fx/memory_patch_plan/memory_patch_plan.hpp"
#include "fx/memory_store/mmap_store.hpp"
#include "kit/panic.hpp"
#include "layout_types/entity_fields.hpp"
#include "layout_types/inline_number.hpp"
#include "union_types/type_bytes.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

using namespace qel::layout_types;
using namespace qel::fx::memory_patch_plan;
using qel::fx::memory_operations::CopyBufferContent;
using qel::fx::memory_operations::MemWrite;
using qel::fx::memory_operations::WriteConstant;
namespace mo = qel::fx::memory_operations;
namespace mem = qel::various::memory;

namespace {

using Ranges = std::vector<ByteRange>;

std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs(const Ranges& r) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const auto& x : r) out.emplace_back(x.start, x.end);
    return out;
}

TEST(MemoryPatchPlan, MergeDropsEmptyRangesSortsAndJoinsTouchingOnes) {
    using P = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    struct Case {
        Ranges in;
        P out;
    };
    const std::vector<Case> cases = {
        {{{5, 8}, {3, 5}, {9, 9}, {1, 2}}, {{1, 2}, {3, 8}}},
        {{}, {}},
        {{{4, 4}, {7, 2}}, {}},
        {{{0, 10}, {2, 3}, {10, 12}, {20, 30}, {25, 26}}, {{0, 12}, {20, 30}}},
        {{{6, 9}, {6, 7}, {6, 9}}, {{6, 9}}},
    };
    for (const auto& c : cases) EXPECT_EQ(pairs(merge_intervals(c.in)), c.out);
}

MemMutation mutation(std::vector<mo::ResolvedPatch> patches, std::uint64_t before, std::uint64_t after,
                     std::uint64_t expected = 0, std::uint64_t resulting = 0) {
    MemMutation m;
    m.patches = std::move(patches);
    m.region_extent_before = before;
    m.region_extent_after = after;
    m.expected_value_size = expected;
    m.resulting_value_size = resulting;
    return m;
}

std::string failure(MemMutation m) {
    auto r = validate_mem_mutation(std::move(m));
    return r ? "valid" : r.error().text();
}

TEST(MemoryPatchPlan, ValidationReportsTheFirstFailingCheck) {
    const std::uint64_t max = UINT64_MAX;
    EXPECT_EQ(failure(mutation({WriteConstant{5, 6, 1}}, 10, 10)),
              "memory patch command 0 writes through byte 11, beyond resulting region extent 10");
    EXPECT_EQ(failure(mutation({WriteConstant{5, 5, 1}}, 10, 10)), "valid");
    EXPECT_EQ(failure(mutation({MemWrite{0, {1}}, MemWrite{10, {1}}}, 10, 10)),
              "memory patch command 1 writes through byte 11, beyond resulting region extent 10");
    // Sources are read from the region as it was, even when it grows.
    EXPECT_EQ(failure(mutation({CopyBufferContent{0, 8, 4}}, 10, 100)),
              "memory patch command 0 reads through byte 12, beyond starting region extent 10");
    EXPECT_EQ(failure(mutation({WriteConstant{max, 2, 0}}, 10, 10)),
              "memory patch command 0 target range overflows: offset=18446744073709551615, length=2");
    EXPECT_EQ(failure(mutation({CopyBufferContent{0, max, 2}}, 10, 10)),
              "memory patch command 0 source range overflows: offset=18446744073709551615, length=2");
    EXPECT_EQ(failure(mutation({}, 10, 10, 11, 0)), "expected value size 11 exceeds retained region extent 10");
    EXPECT_EQ(failure(mutation({}, 10, 4, 10, 5)), "resulting value size 5 exceeds retained region extent 4");
    // The size checks come before any command's.
    EXPECT_EQ(failure(mutation({WriteConstant{max, 2, 0}}, 1, 1, 2, 0)),
              "expected value size 2 exceeds retained region extent 1");
}

TEST(MemoryPatchPlan, AValidPlanRecordsItsRangesAndCountsEachWrittenByteOnce) {
    auto plan = validate_mem_mutation(
        mutation({MemWrite{2, {1, 2, 3}}, CopyBufferContent{4, 0, 2}, WriteConstant{9, 0, 7}}, 8, 12, 8, 12));
    ASSERT_TRUE(plan);
    using P = std::vector<std::pair<std::uint64_t, std::uint64_t>>;
    EXPECT_EQ(pairs(plan->write_ranges), (P{{2, 5}, {4, 6}, {9, 9}}));
    EXPECT_EQ(pairs(plan->read_ranges), (P{{0, 2}}));
    EXPECT_EQ(pairs(plan->merged_write_ranges), (P{{2, 6}}));
    EXPECT_EQ(plan->written_bytes, 4u);
    EXPECT_EQ(plan->touched_extent, 9u);
    EXPECT_EQ(plan->mutation.patches.size(), 3u);
}

TEST(MemoryPatchPlan, PostImageGrowsWithZerosShrinksAndLeavesTheInputAlone) {
    std::vector<std::uint8_t> region(8);
    std::iota(region.begin(), region.end(), std::uint8_t{1});
    const auto original = region;
    // Grows to 12: the copy reads the old bytes, overlapping its own target; byte 11 stays zero.
    auto grow = validate_mem_mutation(
        mutation({CopyBufferContent{2, 0, 6}, MemWrite{9, {0xAA}}, WriteConstant{0, 1, 0xEE}}, 8, 12));
    ASSERT_TRUE(grow);
    EXPECT_EQ(apply_validated_to_vec(region, *grow),
              (std::vector<std::uint8_t>{0xEE, 2, 1, 2, 3, 4, 5, 6, 0, 0xAA, 0, 0}));
    EXPECT_EQ(region, original);
    auto shrink = validate_mem_mutation(mutation({CopyBufferContent{0, 6, 2}}, 8, 3));
    ASSERT_TRUE(shrink);
    EXPECT_EQ(apply_validated_to_vec(region, *shrink), (std::vector<std::uint8_t>{7, 8, 3}));
    const std::vector<std::uint8_t> too_short(4);
    try {
        (void)apply_validated_to_vec(too_short, *grow);
        ADD_FAILURE() << "a region shorter than its extent was accepted";
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "assertion failed: input_region.len() >= plan.region_extent_before");
    }
    // Applied to a destination too small for it, a command stops before it writes.
    std::vector<std::uint8_t> small(4, 0);
    const std::vector<mo::ResolvedPatch> commands = {WriteConstant{0, 1, 9}, CopyBufferContent{3, 0, 2}};
    try {
        apply_validated_commands(small, commands);
        ADD_FAILURE() << "out-of-bounds copy accepted";
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "dest is out of bounds");
    }
    EXPECT_EQ(small, (std::vector<std::uint8_t>{9, 0, 0, 0}));
}

// ---- Raw addresses ------------------------------------------------------------------------------

Array_ one_write(std::uint64_t offset, std::vector<std::uint8_t> data) {
    const Any0_ off = uint64_value(offset);
    const Any0_ bytes = to_any0(qel::union_types::to_Bytes(ValueBytes(data.data(), data.size())));
    const Any0_ entity = Any0_::from(
        mem::EntityMut("MemWrite", mem::Shelf::Default).add_field("offset", off).add_field("data", bytes).freeze());
    return std::move(mem::ArrayMut(mem::Shelf::Default).append(entity)).freeze();
}

TEST(RawAddressAccess, WritesGoOnlyIntoMappingsOfTheStoreAndReadsOnlyFromReadableMemory) {
    namespace ms = qel::fx::memory_store;
    auto region = ms::create_anonymous_mem_buffer_with_addr_from_bytes(4096, std::nullopt, std::nullopt);
    ASSERT_TRUE(region);
    const std::uint64_t a = region->start_address;
    ASSERT_TRUE(mo::usafe_write_bytes_to_memory_address(a + 4094, false, ValueBytes((const std::uint8_t*)"ok", 2)));
    auto read = mo::read_from_memory_address(a + 4094, 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read->data_as_bytes().data()), 2), "ok");

    // One byte past the mapping, a heap address the store does not own, a wrapping range.
    std::vector<std::uint8_t> heap(16, 0);
    const auto heap_address = reinterpret_cast<std::uint64_t>(heap.data());
    for (const auto& [address, length] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
             {a + 4095, 2}, {heap_address, 1}, {UINT64_MAX - 1, 4}}) {
        std::vector<std::uint8_t> data(length, 0x55);
        auto w = mo::usafe_write_bytes_to_memory_address(address, true, ValueBytes(data.data(), data.size()));
        ASSERT_FALSE(w) << address;
        EXPECT_TRUE(w.error().write);
        EXPECT_TRUE(w.error().text().ends_with("is not writable memory of this process")) << w.error().text();
        auto p = mo::unsafe_apply_mem_patches(address, true, one_write(0, data));
        ASSERT_FALSE(p);
        EXPECT_TRUE(std::holds_alternative<mo::AddressRangeRefused>(p.error()));
    }
    EXPECT_EQ(heap, std::vector<std::uint8_t>(16, 0));
    // A patch reaching one byte past the mapping writes none of its commands.
    auto p = mo::unsafe_apply_mem_patches(a + 4000, false, one_write(95, {1, 2}));
    ASSERT_FALSE(p);
    EXPECT_EQ(std::get<mo::AddressRangeRefused>(p.error()).text(),
              fmt::format("address range {:#x}..{:#x} is not writable memory of this process", a + 4000, a + 4097));

    // Reads: an unmapped page is refused, not a fault; so is a read running into one.
    void* page = ::mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    const auto pa = reinterpret_cast<std::uint64_t>(page);
    ::munmap(reinterpret_cast<void*>(pa + 4096), 4096);
    EXPECT_TRUE(mo::read_from_memory_address(pa, 4096));
    EXPECT_FALSE(mo::read_from_memory_address(pa + 4000, 200));
    EXPECT_FALSE(mo::read_from_memory_address(pa + 4096, 1));
    ::mprotect(page, 4096, PROT_NONE);
    EXPECT_FALSE(mo::read_from_memory_address(pa, 1));
    ::munmap(page, 4096);
    EXPECT_TRUE(ms::delete_mmap(region->uid));
}

}  // namespace
