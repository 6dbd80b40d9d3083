// plan_dict3_insert_in_place: the memory patches that insert one pair into a hashed dict where
// it lies (a memory-mapped dictionary database, say), computed without writing anything.
#include <fmt/format.h>

#include <cstring>
#include <vector>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/dict3.hpp"
#include "layout_types/inline_number.hpp"
#include "qel_functions/collections/to_dict3.hpp"
#include "union_types/type_bytes.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::qel_functions::collections {

using namespace layout_types;
namespace mem = various::memory;

namespace {

std::uint64_t read_le(const std::uint8_t* p, unsigned width) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < width; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

std::vector<std::uint8_t> le_bytes(std::uint64_t v, unsigned width) {
    std::vector<std::uint8_t> out(width);
    for (unsigned i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return out;
}

Any0_ mem_write(std::uint64_t offset, ValueBytes data) {
    auto entity = mem::EntityMut("MemWrite", mem::Shelf::Default)
                      .add_field("offset", uint64_value(offset))
                      .add_field("data", to_any0(union_types::to_Bytes(data)))
                      .freeze();
    return Any0_::from(entity);
}

}  // namespace

Array_ plan_dict3_insert_in_place(const Dict3_& d, const Any0_& key, const Any0_& value) {
    const std::uint8_t* p = d.ptr();
    const std::uint64_t total = read_le(p + 2, 8);
    const std::uint64_t keys = read_le(p + 10, 6);
    const unsigned bits = p[16] & 0x3F;
    const unsigned width = p[17];
    if (width == 0 || width > 8)
        panic(fmt::format("plan_dict3_insert_in_place: a slot width of {} bytes is not one of 1 to 8", width));
    const std::uint64_t slots = std::uint64_t{1} << bits;
    // The lookup list must lie inside the value before any slot is read.
    if (bits > kDict3MaxHashBits || total < 18 || (total - 18) / width < slots)
        panic("plan_dict3_insert_in_place: the lookup list does not fit inside the dict");
    const std::uint64_t pair_region = 18 + width * slots;

    const ValueBytes k = key.to_bytes(), v = value.to_bytes();
    const std::uint64_t growth = k.size() + v.size();
    const auto hash = dict3_key_hash(key);
    if (!hash) panic("plan_dict3_insert_in_place: the key has no compact form to hash (a long dict or set)");

    // The first empty (all FF) or deleted (FE, then FF) slot from the key's home slot on.
    std::optional<std::uint64_t> free_slot;
    for (std::uint64_t i = 0, at = *hash & (slots - 1); i < slots; ++i, at = (at + 1) & (slots - 1)) {
        const std::uint8_t* s = p + 18 + width * at;
        bool rest_ff = true;
        for (unsigned j = 1; j < width; ++j) rest_ff &= s[j] == 0xFF;
        if (rest_ff && (s[0] == 0xFF || s[0] == 0xFE)) {
            free_slot = at;
            break;
        }
    }
    // Without a free slot the pair would be unreachable by lookup; leave the insertion to a
    // rebuild instead of planning it.
    if (!free_slot) panic("plan_dict3_insert_in_place: the lookup list has no free slot");
    const std::uint64_t pair_offset = total - pair_region;
    // Two slot patterns mark empty and deleted slots: an offset must stay below both.
    if (width < 8 && pair_offset >= (std::uint64_t{1} << (8 * width)) - 2)
        panic(fmt::format("plan_dict3_insert_in_place: the new pair's offset {} does not fit a slot of {} bytes",
                          pair_offset, width));

    std::vector<std::uint8_t> pair(k.begin(), k.end());
    pair.insert(pair.end(), v.begin(), v.end());
    auto patches = mem::ArrayMut(mem::Shelf::Default);
    patches = std::move(patches).append(mem_write(total, pair));
    patches = std::move(patches).append(mem_write(2, le_bytes(total + growth, 8)));
    patches = std::move(patches).append(mem_write(10, le_bytes(keys + 1, 6)));
    patches = std::move(patches).append(mem_write(18 + width * *free_slot, le_bytes(pair_offset, width)));
    const Array_ patch_list = std::move(patches).freeze();
    return std::move(mem::ArrayMut(mem::Shelf::Default).append(to_any0(patch_list))).append(uint64_value(growth)).freeze();
}

}  // namespace qel::qel_functions::collections

QEL_COMPILED_METHOD(plan_dict3_insert_in_place, cc0931f1851df37ff072, 5e8fbd7360abcc256eb1, Array_, (Dict3_, d_original),
                    (Any0_, key_to_insert), (Any0_, val_to_insert)) {
    return qel::qel_functions::collections::plan_dict3_insert_in_place(d_original, key_to_insert, val_to_insert);
}
