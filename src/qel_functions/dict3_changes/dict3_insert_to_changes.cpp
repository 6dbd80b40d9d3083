// dict3_insert_to_changes: the patches that set one key of a stored hashed dict, from the
// cheapest way that keeps every key reachable to a rebuild with twice the slots.
#include <fmt/format.h>

#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "qel_functions/collections/to_dict3.hpp"
#include "qel_functions/dict3_changes/dict3_changes.hpp"
#include "various/memory/dict3_builder.hpp"

namespace qel::qel_functions::dict3_changes {

using namespace layout_types;
namespace mem = various::memory;

namespace {

// The smallest j with 256^j ≥ x.
std::uint8_t slot_width_for(std::uint64_t x) {
    std::uint8_t j = 0;
    unsigned __int128 reach = 1;
    while (reach < x) {
        reach <<= 8;
        ++j;
    }
    return j;
}

// The rebuilt dictionary: the stored pairs in stored order (filler skipped), the pair at
// `replace_at` taking `value`, then the extra pair if any. At least b + 1 hash bits (the builder
// refuses more than 30) and slots wide enough for `min_region` bytes of pairs.
std::vector<std::uint8_t> rebuild(const Dict3Fields& d, std::optional<std::uint64_t> replace_at, const Any0_* extra_key,
                                  const Any0_& value, std::uint64_t min_region) {
    mem::Dict3Builder builder;
    IteratorItemsDictOffsets pairs(DictItemRegion{d.p, d.p + d.pairs, d.p + d.total});
    while (auto at = pairs.next()) {
        const Any0_ k = qel_value_from_pointer_no_copy(d.p + at->first);
        const Any0_ v = at->first == replace_at ? value : qel_value_from_pointer_no_copy(d.p + at->second);
        if (auto added = builder.add_key_val_no_duplicate_key_check(k, v); !added) panic(added.error());
    }
    if (extra_key)
        if (auto added = builder.add_key_val_no_duplicate_key_check(*extra_key, value); !added) panic(added.error());
    const unsigned wanted_bits = std::min(d.bits + 1, 255u);
    if (auto set = builder.set_min_num_hash_bits(static_cast<std::uint8_t>(wanted_bits)); !set) panic(set.error());
    if (auto set = builder.set_min_lookup_list_pointer_size(slot_width_for(min_region)); !set) panic(set.error());
    return std::move(builder).build_to_vec();
}

std::uint64_t encoded_size(const Any0_& v) { return v.to_bytes().size(); }

std::vector<std::uint8_t> pair_bytes(const Any0_& key, const Any0_& value) {
    const ValueBytes k = key.to_bytes();
    std::vector<std::uint8_t> out(k.begin(), k.end());
    const ValueBytes v = value.to_bytes();
    out.insert(out.end(), v.begin(), v.end());
    return out;
}

}  // namespace

Dict3Plan plan_rebuild_with_new_pair(const Dict3Fields& d, const Any0_& key, const Any0_& value) {
    const std::uint64_t region = d.total - d.pairs;
    const std::vector<std::uint8_t> rebuilt = rebuild(d, std::nullopt, &key, value, region + encoded_size(key) + encoded_size(value));
    Dict3Plan plan;
    plan.patches.push_back(mem_write(0, rebuilt));
    if (rebuilt.size() >= d.total) {
        plan.growth = rebuilt.size() - d.total;
    } else {
        // The old dictionary's tail would otherwise read as stray bytes after the new one.
        plan.patches.push_back(write_constant_zero(rebuilt.size(), d.total - rebuilt.size()));
    }
    return plan;
}

Dict3Plan plan_insert_or_update(const Dict3_& dict, const Any0_& key, const Any0_& value) {
    const Dict3Fields d = Dict3Fields::of(dict);
    const std::uint64_t region = d.total - d.pairs;
    const auto place = locate_key(d, key);
    if (!place) {
        const bool room = static_cast<unsigned __int128>(7) * d.slots >= static_cast<unsigned __int128>(10) * (d.keys + 1);
        if (room && d.offset_fits_slot(region))
            return unpack_planner_result(collections::plan_dict3_insert_in_place(dict, key, value));
        return plan_rebuild_with_new_pair(d, key, value);
    }

    const std::uint64_t q = d.pair_size(place->pair_offset);
    std::vector<std::uint8_t> pair = pair_bytes(key, value);
    const std::uint64_t r = pair.size();
    Dict3Plan plan;
    if (r <= q) {
        append_space_block(pair, q - r);
        plan.patches.push_back(mem_write(place->pair_offset, pair, DataForm::ShortOrLong));
        return plan;
    }
    if (d.offset_fits_slot(region)) {
        plan.patches.push_back(mem_write(place->pair_offset, space_block(q), DataForm::ShortOrLong));
        plan.patches.push_back(mem_write(d.total, pair, DataForm::ShortOrLong));
        plan.patches.push_back(mem_write(2, le_bytes(d.total + r, 8)));
        plan.patches.push_back(mem_write(place->slot_offset, le_bytes(region, d.width)));
        plan.growth = r;
        return plan;
    }
    // The present pair keeps its stored key and takes the value; the rest stay as they were.
    std::vector<std::uint8_t> rebuilt = rebuild(d, place->pair_offset, nullptr, value, region + r);
    const std::uint64_t size = rebuilt.size();
    if (size < d.total) append_space_block(rebuilt, d.total - size);
    plan.patches.push_back(mem_write(0, rebuilt, DataForm::ShortOrLong));
    plan.growth = size > d.total ? size - d.total : 0;
    return plan;
}

}  // namespace qel::qel_functions::dict3_changes

QEL_COMPILED_METHOD(dict3_insert_to_changes, bb70a6711d37926cac08, 7a02ececc5d86f849505, Array_, (Dict3_, d_original),
                    (Any0_, key_to_insert), (Any0_, val_to_insert)) {
    namespace dc = qel::qel_functions::dict3_changes;
    return dc::planner_result(dc::plan_insert_or_update(d_original, key_to_insert, val_to_insert));
}
