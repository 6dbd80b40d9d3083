#include "layout_types/container_walkers.hpp"

#include <fmt/format.h>

#include "kit/panic.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {
namespace {

[[noreturn]] void out_of_bounds(const char* iterator_name) {
    panic(fmt::format("💥💥💥 iterator out of bounds for {}. We never should land here.💥💥💥", iterator_name));
}

// Where the fields dict of an entity form starts, or none for the forms without fields.
std::optional<const std::uint8_t*> entity_fields_at(EntityMember form, const std::uint8_t* p) {
    switch (form) {
    case EntityMember::EntityUnidentifiedFields: return p + 6;
    case EntityMember::EntityUidFields: return p + 16;
    case EntityMember::EntityLocalNameFields: return p + 7 + size_of_qelvalue_at_ptr(p + 7);
    case EntityMember::EntityUnidentified:
    case EntityMember::EntityLocalName:
    case EntityMember::EntityUid:
        return std::nullopt;
    case EntityMember::EntitySnapshot: return std::nullopt;
    case EntityMember::EntitySnapshotFields:
    case EntityMember::EntitySnapshotPartialFields: return p + 35 + size_of_qelvalue_at_ptr(p + 35);
    case EntityMember::EntityHashedPartialFields: return p + 45 + size_of_qelvalue_at_ptr(p + 45);
    }
    panic("internal error: entered unreachable code");
}

}  // namespace

DictItemRegion dict_item_region_at(const std::uint8_t* p) {
    switch (p[0]) {
    case 36: return {p, p + 2, p + 2 + p[1]};
    case 37: return {p, p + 9, p + 9 + read_le_u64(p + 1)};
    case 82:
        if (p[1] == 3) {
            // The item region follows the lookup list of 2^bits slots of the given width.
            std::uint64_t size = read_le_u64(p + 2);
            std::uint8_t bits = p[16], width = p[17];
            if (size < 18) panic(fmt::format("index out of bounds: the len is {} but the index is 17", size));
            if (bits > 30 || width == 0 || width > 8) panic(fmt::format("💥 Invalid Dict3 lookup list: {} hash bits, {}-byte slots 💥", bits, width));
            std::uint64_t begin = 18 + (std::uint64_t(width) << bits);
            if (begin > size) panic("💥 Dict3 lookup list runs past the value's end 💥");
            return {p, p + begin, p + size};
        }
        break;
    default: break;
    }
    panic(fmt::format("💥 Not a dict where a dict was expected: header {} 💥", p[0]));
}

DictItemRegion dict_item_region(const Dict_& dict) { return dict_item_region_at(stored_address(dict.payload.data())); }

std::optional<DictRegionWalk::PairAt> DictRegionWalk::next_pair(const char* iterator_name) {
    for (;;) {
        if (cursor_ > end_) out_of_bounds(iterator_name);
        if (cursor_ == end_) return std::nullopt;
        std::uint8_t code = cursor_[0];
        if (code >= 1 && code <= 3) {
            std::size_t len = filler_block_size(cursor_);
            if (len > static_cast<std::size_t>(end_ - cursor_)) out_of_bounds(iterator_name);
            cursor_ += len;
            continue;
        }
        const std::uint8_t* key = cursor_;
        std::size_t key_size = size_of_qelvalue_at_ptr(key);
        // A value must follow its key inside the region.
        if (key_size >= static_cast<std::size_t>(end_ - key)) out_of_bounds(iterator_name);
        const std::uint8_t* value = key + key_size;
        std::size_t value_size = size_of_qelvalue_at_ptr(value);
        if (value_size > static_cast<std::size_t>(end_ - value)) out_of_bounds(iterator_name);
        cursor_ = value + value_size;
        return PairAt{key, value};
    }
}

std::optional<std::pair<Any0_, Any0_>> IteratorItemsDict1::next() {
    auto p = next_pair("IteratorItemsDict1");
    if (!p) return std::nullopt;
    return std::pair{qel_value_from_pointer_no_copy(p->key), qel_value_from_pointer_no_copy(p->value)};
}

std::optional<Any0_> IteratorKeysDict1::next() {
    auto p = next_pair("IteratorKeysDict1");
    if (!p) return std::nullopt;
    return qel_value_from_pointer_no_copy(p->key);
}

Set_ IteratorKeysDict1::to_set() {
    various::memory::SetMut_ b = various::memory::SetMut(various::memory::Shelf::Default);
    while (auto key = next()) b = std::move(b).insert(*key);
    return std::move(b).freeze();
}

std::string IteratorKeysDict1::info() const {
    return fmt::format("👉 IteratorKeysDict1: dict_start_ptr: {}  current_data_ptr: {}  max_ptr: {}",
                       reinterpret_cast<std::uintptr_t>(start_), reinterpret_cast<std::uintptr_t>(cursor_),
                       reinterpret_cast<std::uintptr_t>(end_));
}

std::optional<Any0_> IteratorValuesDict1::next() {
    auto p = next_pair("IteratorValuesDict1");
    if (!p) return std::nullopt;
    return qel_value_from_pointer_no_copy(p->value);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> IteratorItemsDictOffsets::next() {
    auto p = next_pair("IteratorItemsDictOffsets");
    if (!p) return std::nullopt;
    return std::pair<std::uint64_t, std::uint64_t>(p->key - start_, p->value - start_);
}

IteratorItemsDict1 dict_items(const Dict_& dict) { return IteratorItemsDict1(dict_item_region(dict)); }

IteratorItemsDict1 entity_items(const Entity_& entity) {
    ValueBytes b = entity.to_bytes();
    auto fields = entity_fields_at(entity.which(), b.data());
    if (!fields) return IteratorItemsDict1();
    return IteratorItemsDict1(dict_item_region_at(*fields));
}

IteratorArray1 set_elements(const Set_& set) {
    const std::uint8_t* p = stored_address(set.payload.data());
    if (set.which() == SetMember::Set1) return IteratorArray1(p + 2, p + 2 + p[1]);
    return IteratorArray1(p + 9, p + 9 + read_le_u64(p + 1));
}

}  // namespace qel::layout_types
