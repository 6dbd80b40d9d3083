#pragma once
// Plans of byte-level changes to a region: a command list checked against the region's extent
// before and after the change, then applied to the region or to an owned copy of it. Holding a
// `ValidatedMemMutation` means every range of every command lies where it may be read or written,
// so applying it to a large enough destination cannot go out of bounds.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "fx/memory_operations/memory_operations.hpp"

namespace qel::fx::memory_patch_plan {

using memory_operations::ByteRange;
using memory_operations::ResolvedPatch;

struct MemMutation {
    std::vector<ResolvedPatch> patches;
    std::uint64_t expected_value_size = 0;   // size of the value held before the change
    std::uint64_t resulting_value_size = 0;  // size of the value after it
    std::uint64_t region_extent_before = 0;  // bytes that exist and may be read before the change
    std::uint64_t region_extent_after = 0;   // bytes that exist after it and may be written
    std::uint8_t data_layout = 0;            // 0 Dict3_, 1 Array5_, 2 Graph2_: the databases' own mark
};

struct ValidatedMemMutation {
    MemMutation mutation;
    std::vector<ByteRange> read_ranges;          // copy sources, in command order
    std::vector<ByteRange> write_ranges;         // targets, in command order
    std::vector<ByteRange> merged_write_ranges;  // write_ranges merged
    std::uint64_t touched_extent = 0;            // largest end of any range
    std::uint64_t written_bytes = 0;             // bytes written, each counted once
};

struct MemoryPlanError {
    enum class Kind { ValueSizeExceedsExtent, ValueDoesNotFitAddress, RangeOverflow, ReadBeyondStart, WriteBeyondEnd };
    Kind kind;
    std::string which;       // "expected"/"resulting", "target"/"source", or the value's name
    std::uint64_t index = 0;  // the command's position
    std::uint64_t a = 0;      // size, offset, end or value
    std::uint64_t b = 0;      // extent or length
    std::string text() const;
};

// Sorted, disjoint, non-touching ranges covering the same bytes; empty ranges are dropped.
std::vector<ByteRange> merge_intervals(std::vector<ByteRange> ranges);

// The first failing check, or the plan.
std::expected<ValidatedMemMutation, MemoryPlanError> validate_mem_mutation(MemMutation mutation);

// The region after the change: `region_extent_after` bytes, zero beyond `region_extent_before`
// where no command writes. `input_region` must hold at least `region_extent_before` bytes.
std::vector<std::uint8_t> apply_validated_to_vec(std::span<const std::uint8_t> input_region,
                                                 const ValidatedMemMutation& plan);

// The commands applied in order to `dest`; a range outside it is a broken invariant (panics).
void apply_validated_commands(std::span<std::uint8_t> dest, std::span<const ResolvedPatch> commands);

}  // namespace qel::fx::memory_patch_plan
