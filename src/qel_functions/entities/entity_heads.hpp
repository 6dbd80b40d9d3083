#pragma once
// Entities with fields written anew: the part before the fields dict (the head: header, type
// token and identity), then a fields dict whose pairs the caller inserts, closed into a Dict1 or a
// Dict2. The operations that change an entity's identity or its fields share it.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "layout_types/any0.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/write.hpp"

namespace qel::qel_functions::entities {

struct EntityHead {
    std::uint8_t header;              // 44 without identity, 45 with a UID, 46 with a local name
    std::vector<std::uint8_t> rest;   // the token and the identity, as written after the header
};

// The head of an entity with fields (header 44, 45 or 46), byte for byte.
EntityHead stored_head(layout_types::ValueBytes entity);
// The same type and identity, a local name written again: marker 0, a string name in the
// narrowest layout that holds its text, an integer name unchanged (a nil name, which only the UID
// marker allows, stays as stored).
EntityHead rewritten_head(layout_types::ValueBytes entity);
EntityHead unidentified_head(std::span<const std::uint8_t, 5> token);
EntityHead uid_head(std::span<const std::uint8_t, 5> token, std::span<const std::uint8_t, 10> uid);

// The five token bytes that every entity form carries after its one-byte header.
inline std::span<const std::uint8_t, 5> token_of(layout_types::ValueBytes entity) {
    return std::span<const std::uint8_t, 5>(entity.data() + 1, 5);
}

// The fields dict of an entity with fields, where it stands.
layout_types::Dict_ stored_fields(layout_types::ValueBytes entity);

// Every pair of `fields`, in stored order, each as its complete encodings.
various::memory::DictMut_ insert_all(various::memory::DictMut_ out, const layout_types::Dict_& fields);

// The entity on the calling thread's shelf: the head, then the dict that `fill` (DictMut_ →
// DictMut_) writes.
template <class Fill>
layout_types::Any0_ write_entity(const EntityHead& head, Fill&& fill) {
    namespace mem = various::memory;
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, head.header);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(head.rest));
    mem::apply(bc, std::forward<Fill>(fill)(mem::DictMut(mem::nested(bc))).finalize());
    mem::finalize_allocation(bc);
    return layout_types::qel_value_from_pointer_no_copy(reinterpret_cast<const std::uint8_t*>(bc.start));
}

}  // namespace qel::qel_functions::entities
