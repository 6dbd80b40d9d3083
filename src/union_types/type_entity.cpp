// The operations of the entity union: identity, conversion to one form, printing, and field
// access and update dispatched to the held form.
#include "union_types/type_entity.hpp"

#include <cstring>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/entity_fields.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;
using M = EntityMember;
using union_types::entity_of;

// The first byte of the held form's encoding, without sizing it.
const std::uint8_t* start_of(const Entity_& e) noexcept {
    if (kLayouts[static_cast<std::size_t>(e.layout())].inline_size) return e.payload.data();
    return stored_address(e.payload.data());
}

// The type token follows a one-byte header, or the two-byte header of the snapshot family.
const std::uint8_t* token_of(const Entity_& e) noexcept {
    return start_of(e) + (e.member >= static_cast<std::uint8_t>(M::EntitySnapshotFields) ? 2 : 1);
}

template <class L>
L held(const Entity_& e) noexcept {
    L l;
    std::memcpy(l.bytes.data(), e.payload.data(), L::kHandleSize);
    return l;
}

ErrorWithoutUID_ invalid_entity(std::string_view description, std::string_view wanted) {
    return mem::build_error_without_uid("InvalidEntity", [&](mem::DictMut_ d) {
        return std::move(d)
            .insert(std::string_view("description"), description)
            .insert(std::string_view("entity_type"), wanted);
    });
}

// The form's name as the union's variant name, for the messages of the unsupported operations.
std::string_view form_name(const Entity_& e) { return kLayouts[static_cast<std::size_t>(e.layout())].name; }

std::expected<Entity_, ErrorWithoutUID_> unsupported(const Entity_& e, std::string_view operation) {
    const bool fieldless = e.which() == M::EntityUnidentified || e.which() == M::EntityLocalName ||
                           e.which() == M::EntityUid || e.which() == M::EntitySnapshot;
    const std::string text = fieldless ? std::string(operation) + " is not supported for " + std::string(form_name(e)) +
                                             " (no fields)"
                                       : std::string(operation) + " is not yet implemented for " +
                                             std::string(form_name(e));
    return std::unexpected(various::lenses::lens_error(text));
}

template <class Form>
std::expected<Entity_, ErrorWithoutUID_> same_variant(std::expected<Form, ErrorWithoutUID_> changed) {
    if (!changed) return std::unexpected(changed.error());
    return entity_of(*changed);
}

}  // namespace

std::uint64_t Entity_::et_encoding() const noexcept {
    const std::uint8_t* t = token_of(*this);
    std::uint64_t n = 0;
    for (int i = 4; i >= 0; --i) n = (n << 8) | t[i];
    return n;
}

EntityType_ Entity_::_entity_type() const noexcept { return EntityType_::from_token(token_of(*this)); }

std::optional<std::string> Entity_::_uid() const {
    switch (which()) {
    case M::EntityUid: return held<EntityUid_>(*this)._uid();
    case M::EntityUidFields: return held<EntityUidFields_>(*this)._uid();
    case M::EntitySnapshot: return held<EntitySnapshot_>(*this)._uid();
    case M::EntitySnapshotFields: return held<EntitySnapshotFields_>(*this)._uid();
    case M::EntitySnapshotPartialFields: return held<EntitySnapshotPartialFields_>(*this)._uid();
    default: return std::nullopt;
    }
}

std::pair<std::uint64_t, EntityEnum> Entity_::to_enum() const {
    const std::uint64_t token = et_encoding();
    switch (which()) {
    case M::EntityUnidentified: return {token, EntityEnum{held<EntityUnidentified_>(*this)}};
    case M::EntityUnidentifiedFields: return {token, EntityEnum{held<EntityUnidentifiedFields_>(*this)}};
    case M::EntityLocalName: return {token, EntityEnum{held<EntityLocalName_>(*this)}};
    case M::EntityLocalNameFields: return {token, EntityEnum{held<EntityLocalNameFields_>(*this)}};
    case M::EntityUid: return {token, EntityEnum{held<EntityUid_>(*this)}};
    case M::EntityUidFields: return {token, EntityEnum{held<EntityUidFields_>(*this)}};
    default: panic("not yet implemented: to_enum for " + std::string(form_name(*this)));
    }
}

Any0_ Entity_::to_Any0() const noexcept { return to_any0(*this); }

std::expected<EntityUid_, ErrorWithoutUID_> Entity_::to_EntityUid() const {
    if (which() == M::EntityUid) return held<EntityUid_>(*this);
    if (which() == M::EntityUidFields) return held<EntityUidFields_>(*this).to_EntityUid_();
    return std::unexpected(invalid_entity("Entity case must be a EntityUid_ or EntityUidFields_", "EntityUid"));
}

std::expected<EntityUidFields_, ErrorWithoutUID_> Entity_::to_EntityUidFields() const {
    if (which() == M::EntityUidFields) return held<EntityUidFields_>(*this);
    return std::unexpected(invalid_entity("Entity case must be a EntityUidFields_", "EntityUidFields"));
}

std::expected<EntityLocalNameFields_, ErrorWithoutUID_> Entity_::to_EntityLocalNameFields() const {
    if (which() == M::EntityLocalNameFields) return held<EntityLocalNameFields_>(*this);
    return std::unexpected(invalid_entity("Entity case must be a EntityLocalNameFields_", "EntityLocalNameFields"));
}

std::expected<EntityUnidentifiedFields_, ErrorWithoutUID_> Entity_::to_EntityUnidentifiedFields() const {
    if (which() == M::EntityUnidentifiedFields) return held<EntityUnidentifiedFields_>(*this);
    return std::unexpected(invalid_entity("Entity case must be a EntityUnidentifiedFields_", "EntityUnidentifiedFields"));
}

std::pair<std::string, bool> Entity_::pretty_print(std::size_t indent, bool force_multiline) const {
    return to_any0(*this).pretty_print(indent, force_multiline);
}

std::string Entity_::repr() const { return pretty_print(0, false).first; }

// Field access

std::optional<Any0_> Entity_::get(const String_& name) const {
    auto fields = entity_fields(*this);
    if (!fields) return std::nullopt;
    return field_by_encoding(*fields, to_any0(name));
}

std::optional<Any0_> Entity_::get(std::string_view name) const { return get(String_::new_(name)); }

template <class T>
std::expected<T, ErrorWithoutUID_> Entity_::_get(std::string_view name) const {
    auto found = get(name);
    const std::string what = "key: " + kit::debug_str(name);
    if (!found) return std::unexpected(mem::build_error_without_uid("KeyNotFound", "what", what));
    if constexpr (requires { T::member_of(Any0Variant::Nil); }) {
        if (auto t = found->template narrow<T>()) return *t;
    } else {
        if (auto t = found->template as<T>()) return *t;
    }
    return std::unexpected(mem::build_error_without_uid("WrongType", [&](mem::DictMut_ d) {
        return std::move(d)
            .insert(std::string_view("what"), std::string_view(what))
            .insert(std::string_view("value"), std::string_view("\"TODO\""));
    }));
}

template std::expected<Entity_, ErrorWithoutUID_> Entity_::_get<Entity_>(std::string_view) const;
template std::expected<Array_, ErrorWithoutUID_> Entity_::_get<Array_>(std::string_view) const;
template std::expected<Bytes_, ErrorWithoutUID_> Entity_::_get<Bytes_>(std::string_view) const;
template std::expected<QelOp_, ErrorWithoutUID_> Entity_::_get<QelOp_>(std::string_view) const;
template std::expected<String_, ErrorWithoutUID_> Entity_::_get<String_>(std::string_view) const;
template std::expected<Int_, ErrorWithoutUID_> Entity_::_get<Int_>(std::string_view) const;
template std::expected<Dict_, ErrorWithoutUID_> Entity_::_get<Dict_>(std::string_view) const;
template std::expected<EntityUid_, ErrorWithoutUID_> Entity_::_get<EntityUid_>(std::string_view) const;
template std::expected<FXInstance_, ErrorWithoutUID_> Entity_::_get<FXInstance_>(std::string_view) const;
template std::expected<SignalReified_, ErrorWithoutUID_> Entity_::_get<SignalReified_>(std::string_view) const;
template std::expected<EntityUnidentifiedFields_, ErrorWithoutUID_> Entity_::_get<EntityUnidentifiedFields_>(
    std::string_view) const;
template std::expected<TX_, ErrorWithoutUID_> Entity_::_get<TX_>(std::string_view) const;
template std::expected<Time_, ErrorWithoutUID_> Entity_::_get<Time_>(std::string_view) const;

// Every form with fields walks its fields dict, the snapshot and hashed forms included.
std::optional<IteratorKeysDict1> Entity_::_keys() const {
    auto fields = entity_fields(*this);
    if (!fields) return std::nullopt;
    return IteratorKeysDict1(dict_item_region(*fields));
}

std::optional<IteratorItemsDict1> Entity_::_items() const {
    auto fields = entity_fields(*this);
    if (!fields) return std::nullopt;
    return IteratorItemsDict1(dict_item_region(*fields));
}

std::expected<Entity_, ErrorWithoutUID_> Entity_::insert(std::string_view name, const Any0_& value) const {
    switch (which()) {
    case M::EntityUnidentifiedFields: {
        // The unidentified record has no insert of its own: its fields are rebuilt here, in the
        // same way the other two forms rebuild theirs.
        various::lenses::FieldItems items;
        bool replaced = false;
        auto it = held<EntityUnidentifiedFields_>(*this)._items();
        while (auto pair = it.next()) {
            auto key = pair->first.narrow<String_>();
            if (!key) panic("internal error: entered unreachable code: field names of an entity are strings");
            const bool hit = key->as_str() == name;
            replaced = replaced || hit;
            items.emplace_back(std::string(key->as_str()), hit ? value : pair->second);
        }
        if (!replaced) items.emplace_back(std::string(name), value);
        return entity_of(EntityUnidentifiedFields_::rebuild_from_items(_entity_type(), std::move(items)));
    }
    case M::EntityLocalNameFields: return entity_of(held<EntityLocalNameFields_>(*this).insert(name, value));
    case M::EntityUidFields: return entity_of(held<EntityUidFields_>(*this).insert(name, value));
    default: return unsupported(*this, "insert");
    }
}

std::expected<Entity_, ErrorWithoutUID_> Entity_::update_in(std::span<const std::string_view> path,
                                                            const various::lenses::FieldUpdate& f) const {
    switch (which()) {
    case M::EntityUnidentifiedFields: return same_variant(held<EntityUnidentifiedFields_>(*this).update_in(path, f));
    case M::EntityLocalNameFields: return same_variant(held<EntityLocalNameFields_>(*this).update_in(path, f));
    case M::EntityUidFields: return same_variant(held<EntityUidFields_>(*this).update_in(path, f));
    default: return unsupported(*this, "update_in");
    }
}

}  // namespace qel::layout_types
