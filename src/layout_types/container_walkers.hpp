#pragma once
// In-place readers of the members of sets, dicts and entity field lists. They point into the
// container's bytes and own nothing: the container must stay where it is while one is in use.
#include <cstdint>
#include <optional>
#include <utility>

#include "layout_types/any0.hpp"
#include "layout_types/array_iterators.hpp"

namespace qel::layout_types {

// The pair region of a dict: its first byte (the dict's header), and the region's bounds.
struct DictItemRegion {
    const std::uint8_t* dict_start = nullptr;
    const std::uint8_t* begin = nullptr;
    const std::uint8_t* end = nullptr;
};

// The pair region of the dict whose encoding starts at `p` (Dict1, Dict2 or Dict3). Any other
// layout is a broken invariant.
DictItemRegion dict_item_region_at(const std::uint8_t* p);
DictItemRegion dict_item_region(const Dict_& dict);

// Walks a pair region and yields each pair as (key, value), both read in place. Filler blocks
// are skipped where an entry begins; the value is the encoding right after its key. A region
// over nothing (all addresses zero) yields nothing.
class IteratorItemsDict1 {
public:
    IteratorItemsDict1() = default;
    explicit IteratorItemsDict1(DictItemRegion r) noexcept : start_(r.dict_start), cursor_(r.begin), end_(r.end) {}
    std::optional<std::pair<Any0_, Any0_>> next();

private:
    const std::uint8_t* start_ = nullptr;
    const std::uint8_t* cursor_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

// The (key, value) pairs of a dict in stored order, every pair once.
IteratorItemsDict1 dict_items(const Dict_& dict);

// The (field name, value) pairs of an entity's fields dict; nothing for the forms without fields.
IteratorItemsDict1 entity_items(const Entity_& entity);

// The elements of a set in stored order.
IteratorArray1 set_elements(const Set_& set);

}  // namespace qel::layout_types
