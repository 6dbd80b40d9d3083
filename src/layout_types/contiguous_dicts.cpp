// Dict1 and Dict2: lookups, iteration, length and text of the two contiguous dict forms. Both
// forms keep their pairs one after another in one region; only the header differs.
#include "kit/panic.hpp"
#include "layout_types/container_text_forms.hpp"
#include "layout_types/container_walkers.hpp"
#include "various/equality.hpp"

namespace qel::layout_types {
namespace {

// The handles point at the encoding; a handle that does not is a broken invariant.
template <class Handle>
DictItemRegion region_of(const Handle& h) {
    if (h.bytes[0] != kStoredElsewhere) panic("💥 A dict handle must point at its encoding 💥");
    return dict_item_region_at(h.ptr());
}

// The first pair whose key equals the probe, in stored order (stored key first).
std::optional<Any0_> find(DictItemRegion region, const Any0_& probe) {
    IteratorItemsDict1 it(region);
    while (auto kv = it.next())
        if (various::semantic_equal(kv->first, probe)) return kv->second;
    return std::nullopt;
}

Any0_ text_probe(std::string_view text) { return to_any0(String_::new_(text)); }

template <class Handle>
Dict_ as_union(const Handle& h, std::uint8_t member) {
    return Dict_::from_layout_handle(member, h.bytes.data());
}

}  // namespace

#define QEL_CONTIGUOUS_DICT_MEMBERS(Handle, member)                                                      \
    std::optional<Any0_> Handle::get(const Any0_& key) const { return find(region_of(*this), key); }     \
    std::optional<Any0_> Handle::get(std::string_view key) const {                                       \
        return find(region_of(*this), text_probe(key));                                                  \
    }                                                                                                    \
    std::optional<Any0_> Handle::get(const String_& key) const { return find(region_of(*this), to_any0(key)); } \
    std::optional<Any0_> Handle::get(const SymbolicExpression_& key) const {                             \
        return find(region_of(*this), Any0_::from(key));                                                 \
    }                                                                                                    \
    bool Handle::contains_key(const Any0_& key) const { return get(key).has_value(); }                   \
    bool Handle::contains_key(std::string_view key) const { return get(key).has_value(); }               \
    IteratorKeysDict1 Handle::keys() const { return IteratorKeysDict1(region_of(*this)); }               \
    IteratorValuesDict1 Handle::values() const { return IteratorValuesDict1(region_of(*this)); }         \
    IteratorItemsDict1 Handle::items() const { return IteratorItemsDict1(region_of(*this)); }            \
    std::size_t Handle::length() const {                                                                 \
        IteratorKeysDict1 it = keys();                                                                   \
        std::size_t n = 0;                                                                               \
        while (it.next()) ++n;                                                                           \
        return n;                                                                                        \
    }                                                                                                    \
    std::pair<std::string, bool> Handle::pretty_print(std::size_t indentation, bool force_multiline) const { \
        region_of(*this);                                                                                \
        return dict_pretty_print(as_union(*this, member), indentation, force_multiline);                 \
    }

QEL_CONTIGUOUS_DICT_MEMBERS(Dict1_, 0)
QEL_CONTIGUOUS_DICT_MEMBERS(Dict2_, 1)

#undef QEL_CONTIGUOUS_DICT_MEMBERS

std::optional<std::uint64_t> Dict2_::offset_to_field_value(std::string_view key) const {
    const DictItemRegion region = region_of(*this);
    const Any0_ probe = text_probe(key);
    IteratorItemsDictOffsets it(region);
    while (auto at = it.next())
        if (various::semantic_equal(qel_value_from_pointer_no_copy(region.dict_start + at->first), probe))
            return at->second;
    return std::nullopt;
}

}  // namespace qel::layout_types
