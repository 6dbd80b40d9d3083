#include "fx/dbms/dict3_image.hpp"

#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/dict3.hpp"
#include "various/memory/dict3_builder.hpp"
#include "various/memory/builders.hpp"

namespace qel::fx::dbms {

std::uint64_t dict3_hash_bytes(std::span<const std::uint8_t> b) { return layout_types::dict3_hash_bytes(b); }

// The container values' key hash, so that the snapshot's slots agree with every Dict3 reader; a
// key that has no compact form (Dict2, Set2) is hashed as given, as before.
std::uint64_t dict3_key_hash(std::span<const std::uint8_t> key) {
    if (auto h = layout_types::dict3_key_hash(layout_types::qel_value_from_pointer_no_copy(key.data()))) return *h;
    return dict3_hash_bytes(key);
}

// The same builder as every other hashed dict, so the snapshot's slots and sizing agree with
// every Dict3 reader. A key no hashed dict can hold (a Dict2 or a Set2) fails the snapshot
// rather than being written where no lookup would find it.
Bytes dict3_encoding(const std::vector<Pair>& pairs) {
    various::memory::Dict3Builder builder;
    for (const auto& [k, v] : pairs) {
        auto added = builder.add_key_val_no_duplicate_key_check(layout_types::qel_value_from_pointer_no_copy(k.data()),
                                                                layout_types::qel_value_from_pointer_no_copy(v.data()));
        if (!added) panic(added.error());
    }
    return std::move(builder).build_to_vec();
}

layout_types::Any0_ dict3_on_shelf(const std::vector<Pair>& pairs) {
    namespace mem = various::memory;
    const Bytes encoding = dict3_encoding(pairs);
    auto handle = mem::BufMut(mem::Shelf::FixedSize(encoding.size())).push_raw(encoding).freeze();
    layout_types::Any0_ v{};
    v.variant_number = static_cast<std::uint8_t>(layout_types::Any0Variant::Dict3);
    std::memcpy(v.handle.data(), handle.data(), handle.size());
    return v;
}

}  // namespace qel::fx::dbms
