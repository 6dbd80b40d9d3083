// to_dict3: any dict rebuilt as a hashed dict, its pairs in stored order (a repeated key stays
// a second pair), with optional minimums for the hash bits and the slot width and optional
// room kept free after the pairs.
#include "qel_functions/collections/to_dict3.hpp"

#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "various/memory/dict3_builder.hpp"

namespace qel::qel_functions::collections {

using namespace layout_types;

Dict3_ to_dict3(const Dict_& d, std::uint8_t num_hash_bits, std::uint8_t slot_size, std::uint64_t spare_bytes) {
    various::memory::Dict3Builder builder;
    IteratorItemsDict1 items = dict_items(d);
    while (auto kv = items.next())
        if (auto added = builder.add_key_val_no_duplicate_key_check(kv->first, kv->second); !added) panic(added.error());
    // Minimums below what the pairs need change nothing; ones no Dict3 can have are refused.
    if (auto set = builder.set_min_num_hash_bits(num_hash_bits); !set) panic(set.error());
    if (auto set = builder.set_min_lookup_list_pointer_size(slot_size); !set) panic(set.error());
    if (spare_bytes != 0) builder.set_reserved_space(spare_bytes);
    return std::move(builder).build();
}

}  // namespace qel::qel_functions::collections

namespace cc = qel::qel_functions::collections;

namespace {

std::uint8_t byte_of(const qel::layout_types::UInt8_& n) { return n.bytes[1]; }
std::uint64_t u64_of(const qel::layout_types::UInt64_& n) {
    std::uint64_t v;
    std::memcpy(&v, n.bytes.data() + 1, 8);
    return v;
}

}  // namespace

QEL_COMPILED_METHOD(to_dict3, 9a0d50af9175ca2d38b9, 85a293bc2c71998b16c6, Dict3_, (Dict_, d)) {
    return cc::to_dict3(d, 0, 0, 0);
}
QEL_COMPILED_METHOD(to_dict3, 9a0d50af9175ca2d38b9, a16884acb722c8713f0b, Dict3_, (Dict_, d), (UInt8_, num_hash_bits),
                    (UInt8_, slot_size)) {
    return cc::to_dict3(d, byte_of(num_hash_bits), byte_of(slot_size), 0);
}
QEL_COMPILED_METHOD(to_dict3, 9a0d50af9175ca2d38b9, 4da47ff389f95e581dda, Dict3_, (Dict_, d), (UInt8_, num_hash_bits),
                    (UInt8_, slot_size), (UInt64_, additional_space_to_reserve_as_space_block)) {
    return cc::to_dict3(d, byte_of(num_hash_bits), byte_of(slot_size), u64_of(additional_space_to_reserve_as_space_block));
}
// A hashed dict given alone is rebuilt as any dict is: its pairs in the order of its pair region.
QEL_COMPILED_METHOD(to_dict3, 9a0d50af9175ca2d38b9, 37c2ee5fe19fd5b0caaf, Dict3_, (Dict3_, d)) {
    return cc::to_dict3(*qel::layout_types::Any0_::from(d).narrow<qel::layout_types::Dict_>(), 0, 0, 0);
}
