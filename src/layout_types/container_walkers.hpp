#pragma once
// In-place readers of the members of sets, dicts and entity field lists. They point into the
// container's bytes and own nothing: the container must stay where it is while one is in use.
#include <cstdint>
#include <optional>
#include <string>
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

// The dict iterators: each walks a pair region forward from its first byte. Filler blocks are
// skipped where an entry begins; a value is the encoding right after its key; keys and values are
// read in place. A region over nothing (all addresses zero) yields nothing, and the end, once
// reached, yields nothing again on every later step. A region that breaks the layout (an entry
// running past the end, a bad filler size) is a broken invariant: the step panics, naming the
// iterator.
class DictRegionWalk {
public:
    DictRegionWalk() = default;
    explicit DictRegionWalk(DictItemRegion r) noexcept : start_(r.dict_start), cursor_(r.begin), end_(r.end) {}

    // The dict's first byte, the next entry and the end of the region, as they stand.
    DictItemRegion remaining() const noexcept { return {start_, cursor_, end_}; }
    const std::uint8_t* dict_start() const noexcept { return start_; }
    const std::uint8_t* cursor() const noexcept { return cursor_; }
    const std::uint8_t* end() const noexcept { return end_; }

protected:
    struct PairAt {
        const std::uint8_t* key;
        const std::uint8_t* value;
    };
    // One step: the addresses of the next key and value, or none at the end.
    std::optional<PairAt> next_pair(const char* iterator_name);

    const std::uint8_t* start_ = nullptr;
    const std::uint8_t* cursor_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

// Yields each pair as (key, value).
class IteratorItemsDict1 : public DictRegionWalk {
public:
    using DictRegionWalk::DictRegionWalk;
    std::optional<std::pair<Any0_, Any0_>> next();
};

// Yields the keys; each value is skipped by its size.
class IteratorKeysDict1 : public DictRegionWalk {
public:
    using DictRegionWalk::DictRegionWalk;
    std::optional<Any0_> next();
    // The remaining keys, in order and duplicates kept, as a new set on the calling thread's shelf
    // (the short form under 256 payload bytes); the iterator is at its end afterwards.
    Set_ to_set();
    // "👉 IteratorKeysDict1: dict_start_ptr: <a>  current_data_ptr: <b>  max_ptr: <c>", decimal.
    std::string info() const;
};

// Yields the values; each key is skipped by its size.
class IteratorValuesDict1 : public DictRegionWalk {
public:
    using DictRegionWalk::DictRegionWalk;
    std::optional<Any0_> next();
};

// Yields where each key and its value start, as byte offsets from the dict's first byte, without
// reading either: one field of a stored entity can be found without building the others.
class IteratorItemsDictOffsets : public DictRegionWalk {
public:
    using DictRegionWalk::DictRegionWalk;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> next();
};

// The (key, value) pairs of a dict in stored order, every pair once.
IteratorItemsDict1 dict_items(const Dict_& dict);

// The (field name, value) pairs of an entity's fields dict; nothing for the forms without fields.
IteratorItemsDict1 entity_items(const Entity_& entity);

// The elements of a set in stored order.
IteratorArray1 set_elements(const Set_& set);

}  // namespace qel::layout_types
