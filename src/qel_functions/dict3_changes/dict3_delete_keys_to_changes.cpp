// dict3_delete_keys_to_changes: the patches that remove keys from a stored hashed dict. A removed
// pair becomes filler and its slot empty; the keys after it on the same probe run move back, so
// that every remaining key stays reachable without tombstones.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/dict3_changes/dict3_changes.hpp"

namespace qel::qel_functions::dict3_changes {

using namespace layout_types;

namespace {

struct Removal {
    std::uint64_t slot;
    std::uint64_t pair_offset;
};

// The lookup list as this call has changed it so far: every slot write planned is made here
// too, so that each removal sees the slots the earlier ones left.
class WorkingSlots {
public:
    explicit WorkingSlots(const Dict3Fields& d) : d_(d), bytes_(d.p + 18, d.p + d.pairs) {}

    const std::uint8_t* at(std::uint64_t i) const { return bytes_.data() + d_.width * i; }
    std::uint64_t value(std::uint64_t i) const {
        std::uint64_t v = 0;
        std::memcpy(&v, at(i), d_.width);
        return v;
    }
    bool empty(std::uint64_t i) const { return std::all_of(at(i), at(i) + d_.width, [](std::uint8_t b) { return b == 0xFF; }); }
    bool tombstone(std::uint64_t i) const {
        return at(i)[0] == 0xFE && std::all_of(at(i) + 1, at(i) + d_.width, [](std::uint8_t b) { return b == 0xFF; });
    }
    void set(std::uint64_t i, const std::uint8_t* src) { std::memcpy(bytes_.data() + d_.width * i, src, d_.width); }

private:
    const Dict3Fields& d_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::expected<Dict3Plan, ErrorWithoutUID_> plan_removals(const Dict3_& dict, std::span<const Any0_> keys) {
    const Dict3Fields d = Dict3Fields::of(dict);
    std::vector<Removal> removals;
    for (const Any0_& key : keys) {
        const auto place = locate_key(d, key);
        if (!place) return std::unexpected(key_not_found(key));
        // A key named twice (or two keys that find one pair) is removed once: blanking a pair
        // twice would move the wrong slot and take the count too far down.
        const bool seen = std::any_of(removals.begin(), removals.end(),
                                      [&](const Removal& r) { return r.pair_offset == place->pair_offset; });
        if (!seen) removals.push_back({(place->slot_offset - 18) / d.width, place->pair_offset});
    }
    std::stable_sort(removals.begin(), removals.end(), [](const Removal& a, const Removal& b) { return a.slot > b.slot; });

    Dict3Plan plan;
    const std::uint64_t mask = d.slots - 1;
    WorkingSlots slots(d);
    const std::vector<std::uint8_t> empty(d.width, 0xFF);
    for (const Removal& r : removals) {
        plan.patches.push_back(mem_write(r.pair_offset, space_block(d.pair_size(r.pair_offset))));
        // An earlier removal of this call may have moved the slot back along its probe run.
        const std::uint64_t target = r.pair_offset - d.pairs;
        std::uint64_t c = r.slot;
        for (std::uint64_t back = 0; slots.value(c) != target || slots.empty(c) || slots.tombstone(c); ++back) {
            if (back == d.slots) panic("Dict3 removal: the slot of a key found a moment ago is gone");
            c = (c + mask) & mask;
        }
        plan.patches.push_back(mem_write(d.slot_offset(c), empty));
        slots.set(c, empty.data());
        std::uint64_t hole = c;
        for (std::uint64_t j = (c + 1) & mask; j != c; j = (j + 1) & mask) {
            if (slots.empty(j)) break;
            if (slots.tombstone(j)) continue;
            const std::uint64_t o = slots.value(j);
            if (o >= d.total - d.pairs) panic(fmt::format("Dict3: slot {} points past the end of the pair region", j));
            const std::uint64_t home = home_slot(qel_value_from_pointer_no_copy(d.p + d.pairs + o), d.slots);
            if (((hole - home) & mask) < ((j - home) & mask)) {
                const std::vector<std::uint8_t> moved(slots.at(j), slots.at(j) + d.width);
                plan.patches.push_back(mem_write(d.slot_offset(hole), moved));
                plan.patches.push_back(mem_write(d.slot_offset(j), empty));
                slots.set(hole, moved.data());
                slots.set(j, empty.data());
                hole = j;
            }
        }
    }
    plan.patches.push_back(mem_write(10, le_bytes(d.keys - removals.size(), 6)));
    return plan;
}

}  // namespace qel::qel_functions::dict3_changes

QEL_COMPILED_METHOD(dict3_delete_keys_to_changes, fba20cdc102e0a2d0c05, 0454816dab9da4e2c6b6, Any0_, (Dict3_, d_original),
                    (Array_, keys_to_delete)) {
    namespace dc = qel::qel_functions::dict3_changes;
    std::vector<qel::layout_types::Any0_> keys;
    qel::layout_types::ArrayIterator it = keys_to_delete.into_iter();
    while (auto k = it.next()) keys.push_back(*k);
    auto plan = dc::plan_removals(d_original, keys);
    if (!plan) return qel::layout_types::Any0_::from(plan.error());
    return qel::layout_types::to_any0(dc::planner_result(*plan));
}
