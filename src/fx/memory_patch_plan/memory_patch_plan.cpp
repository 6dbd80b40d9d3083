#include "fx/memory_patch_plan/memory_patch_plan.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "kit/panic.hpp"

namespace qel::fx::memory_patch_plan {

using namespace memory_operations;

std::string MemoryPlanError::text() const {
    switch (kind) {
    case Kind::ValueSizeExceedsExtent:
        return fmt::format("{} value size {} exceeds retained region extent {}", which, a, b);
    case Kind::ValueDoesNotFitAddress:
        return fmt::format("memory patch {} value {} does not fit this platform's address size", which, a);
    case Kind::RangeOverflow:
        return fmt::format("memory patch command {} {} range overflows: offset={}, length={}", index, which, a, b);
    case Kind::ReadBeyondStart:
        return fmt::format("memory patch command {} reads through byte {}, beyond starting region extent {}", index, a, b);
    case Kind::WriteBeyondEnd:
        return fmt::format("memory patch command {} writes through byte {}, beyond resulting region extent {}", index, a,
                           b);
    }
    return {};
}

std::vector<ByteRange> merge_intervals(std::vector<ByteRange> ranges) {
    std::erase_if(ranges, [](const ByteRange& r) { return r.start >= r.end; });
    std::sort(ranges.begin(), ranges.end(),
              [](const ByteRange& x, const ByteRange& y) { return x.start != y.start ? x.start < y.start : x.end < y.end; });
    std::vector<ByteRange> merged;
    merged.reserve(ranges.size());
    for (const ByteRange& r : ranges) {
        if (!merged.empty() && r.start <= merged.back().end) merged.back().end = std::max(merged.back().end, r.end);
        else merged.push_back(r);
    }
    return merged;
}

namespace {

std::uint64_t target_start(const ResolvedPatch& p) {
    if (const auto* c = std::get_if<CopyBufferContent>(&p)) return c->offset_trg;
    if (const auto* w = std::get_if<MemWrite>(&p)) return w->offset;
    return std::get<WriteConstant>(p).offset;
}
std::uint64_t target_length(const ResolvedPatch& p) {
    if (const auto* c = std::get_if<CopyBufferContent>(&p)) return c->length;
    if (const auto* w = std::get_if<MemWrite>(&p)) return w->data.size();
    return std::get<WriteConstant>(p).length;
}

}  // namespace

std::expected<ValidatedMemMutation, MemoryPlanError> validate_mem_mutation(MemMutation m) {
    using K = MemoryPlanError::Kind;
    if (m.expected_value_size > m.region_extent_before)
        return std::unexpected(
            MemoryPlanError{K::ValueSizeExceedsExtent, "expected", 0, m.expected_value_size, m.region_extent_before});
    if (m.resulting_value_size > m.region_extent_after)
        return std::unexpected(
            MemoryPlanError{K::ValueSizeExceedsExtent, "resulting", 0, m.resulting_value_size, m.region_extent_after});
    ValidatedMemMutation plan;
    plan.write_ranges.reserve(m.patches.size());
    for (std::uint64_t i = 0; i < m.patches.size(); ++i) {
        const ResolvedPatch& p = m.patches[i];
        const auto target = target_range(p);
        if (!target)
            return std::unexpected(MemoryPlanError{K::RangeOverflow, "target", i, target_start(p), target_length(p)});
        if (target->end > m.region_extent_after)
            return std::unexpected(MemoryPlanError{K::WriteBeyondEnd, {}, i, target->end, m.region_extent_after});
        plan.write_ranges.push_back(*target);
        plan.touched_extent = std::max(plan.touched_extent, target->end);
        if (const auto* copy = std::get_if<CopyBufferContent>(&p)) {
            std::uint64_t end;
            if (__builtin_add_overflow(copy->offset_src, copy->length, &end))
                return std::unexpected(MemoryPlanError{K::RangeOverflow, "source", i, copy->offset_src, copy->length});
            // Sources are read from the region as it was, even when it grows.
            if (end > m.region_extent_before)
                return std::unexpected(MemoryPlanError{K::ReadBeyondStart, {}, i, end, m.region_extent_before});
            plan.read_ranges.push_back({copy->offset_src, end});
            plan.touched_extent = std::max(plan.touched_extent, end);
        }
    }
    plan.merged_write_ranges = merge_intervals(plan.write_ranges);
    for (const ByteRange& r : plan.merged_write_ranges) plan.written_bytes += r.end - r.start;
    plan.mutation = std::move(m);
    return plan;
}

std::vector<std::uint8_t> apply_validated_to_vec(std::span<const std::uint8_t> input_region,
                                                 const ValidatedMemMutation& plan) {
    const MemMutation& m = plan.mutation;
    if (input_region.size() < m.region_extent_before)
        panic("assertion failed: input_region.len() >= plan.region_extent_before");
    std::vector<std::uint8_t> out(std::max(m.region_extent_before, m.region_extent_after), 0);
    if (m.region_extent_before) std::memcpy(out.data(), input_region.data(), m.region_extent_before);
    apply_validated_commands(out, m.patches);
    out.resize(m.region_extent_after);
    return out;
}

void apply_validated_commands(std::span<std::uint8_t> dest, std::span<const ResolvedPatch> commands) {
    const std::uint64_t size = dest.size();
    auto inside = [&](std::uint64_t start, std::uint64_t length) {
        return start <= size && length <= size - start;
    };
    std::uint8_t* base = dest.data();
    for (const ResolvedPatch& c : commands) {
        if (const auto* w = std::get_if<MemWrite>(&c)) {
            if (!inside(w->offset, w->data.size())) panic("dest is out of bounds");
            if (!w->data.empty()) std::memcpy(base + w->offset, w->data.data(), w->data.size());
        } else if (const auto* k = std::get_if<WriteConstant>(&c)) {
            if (!inside(k->offset, k->length)) panic("dest is out of bounds");
            if (k->length) std::memset(base + k->offset, k->val, k->length);
        } else {
            const auto& p = std::get<CopyBufferContent>(c);
            if (!inside(p.offset_src, p.length)) panic("src is out of bounds");
            if (!inside(p.offset_trg, p.length)) panic("dest is out of bounds");
            // Overlapping ranges copy as if through a temporary buffer.
            if (p.length) std::memmove(base + p.offset_trg, base + p.offset_src, p.length);
        }
    }
}

}  // namespace qel::fx::memory_patch_plan
