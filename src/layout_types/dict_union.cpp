// The dict union: lookups, walks, length and merge over Dict1, Dict2 and Dict3 alike, and the
// entity forms' fields dict read as a dict.
#include <fmt/format.h>

#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {
namespace {

template <class Handle>
Handle member_handle(const Dict_& d) {
    if (d.payload[0] != kStoredElsewhere) panic("💥 A dict handle must point at its encoding 💥");
    Handle h;
    std::memcpy(h.bytes.data(), d.payload.data(), Handle::kHandleSize);
    return h;
}

template <class F>
auto on_form(const Dict_& d, F&& f) {
    switch (d.which()) {
    case DictMember::Dict1: return f(member_handle<Dict1_>(d));
    case DictMember::Dict2: return f(member_handle<Dict2_>(d));
    case DictMember::Dict3: return f(member_handle<Dict3_>(d));
    }
    panic(fmt::format("💥 Unknown dict form {} 💥", d.member));
}

// Whether `other` holds the key, as the merge asks it.
bool holds(const Dict_& other, const Any0_& key) {
    if (other.which() == DictMember::Dict3) {
        auto v = member_handle<Dict3_>(other).get(key);
        return v && v->variant() != Any0Variant::ErrorWithoutUID;
    }
    return other.get(key).has_value();
}

}  // namespace

std::optional<Any0_> Dict_::get(const Any0_& key) const {
    return on_form(*this, [&](const auto& h) { return h.get(key); });
}
std::optional<Any0_> Dict_::get(std::string_view key) const {
    return on_form(*this, [&](const auto& h) { return h.get(key); });
}
std::optional<Any0_> Dict_::get(const SymbolicExpression_& key) const {
    return on_form(*this, [&](const auto& h) { return h.get(key); });
}
IteratorKeysDict1 Dict_::keys() const { return on_form(*this, [](const auto& h) { return h.keys(); }); }
IteratorItemsDict1 Dict_::items() const { return on_form(*this, [](const auto& h) { return h.items(); }); }
IteratorValuesDict1 Dict_::values() const { return on_form(*this, [](const auto& h) { return h.values(); }); }

std::uint64_t Dict_::length() const {
    return on_form(*this, [](const auto& h) -> std::uint64_t {
        if constexpr (std::is_same_v<std::decay_t<decltype(h)>, Dict3_>)
            return h.num_keys_present();
        else
            return h.length();
    });
}

bool Dict_::is_empty() const { return !keys().next().has_value(); }

Dict_ Dict_::merge(const Dict_& other) const {
    auto builder = various::memory::DictMut(various::memory::Shelf::Default);
    IteratorItemsDict1 mine = items();
    while (auto kv = mine.next())
        if (!holds(other, kv->first)) builder = std::move(builder).insert(kv->first, kv->second);
    IteratorItemsDict1 theirs = other.items();
    while (auto kv = theirs.next()) builder = std::move(builder).insert(kv->first, kv->second);
    return std::move(builder).freeze();
}

std::string Dict_::debug_text() const {
    return on_form(*this, [](const auto& h) { return h.pretty_print(0, false).first; });
}

namespace {

// The fields dict of an entity form, or none for the forms that have none to read here.
std::optional<DictItemRegion> fields_region(const Entity_& e) {
    ValueBytes b = e.to_bytes();
    const std::uint8_t* p = b.data();
    switch (e.which()) {
    case EntityMember::EntityUnidentifiedFields:
    case EntityMember::EntityUidFields:
    case EntityMember::EntityLocalNameFields: {
        IteratorItemsDict1 it = entity_items(e);
        const DictItemRegion r = it.remaining();
        if (r.dict_start[0] != 36 && r.dict_start[0] != 37)
            panic(fmt::format("💥 An entity's fields must be a Dict1 or a Dict2, found header {} 💥", r.dict_start[0]));
        return r;
    }
    default: (void)p; return std::nullopt;
    }
}

}  // namespace

IteratorKeysDict1 Entity_::keys() const {
    auto r = fields_region(*this);
    return r ? IteratorKeysDict1(*r) : IteratorKeysDict1();
}
IteratorItemsDict1 Entity_::items() const {
    auto r = fields_region(*this);
    return r ? IteratorItemsDict1(*r) : IteratorItemsDict1();
}

}  // namespace qel::layout_types
