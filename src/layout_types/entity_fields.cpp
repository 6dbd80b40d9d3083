// Records: the fields rule, the constructors and readers of the three record forms (without
// identity, with a platonic UID, with a local name) and the typed field getters.
#include "layout_types/entity_fields.hpp"

#include <fmt/format.h>

#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/uids.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;
using V = Any0Variant;

bool is_string(V v) { return v == V::StringShort || v == V::StringMedium || v == V::StringLong; }
bool is_integer(V v) { return kKindOfVariant[static_cast<std::size_t>(v)] == Any1Variant::Int; }

std::string uid_text_at(const std::uint8_t* p) {
    PlatonicUID_ uid;
    std::memcpy(uid.bytes.data(), p, 10);
    return uid.to_string();
}

// Writes the record: its header, the token, `identity` (already encoded) and the fields dict,
// each copied byte for byte, and returns the address of the header.
const std::uint8_t* write_record(std::uint8_t header, const EntityType_& entity_type,
                                 std::span<const std::uint8_t> identity, const Dict_& fields) {
    mem::BufferControl bc = mem::get_buffer_control(mem::Shelf::Default);
    bc = mem::write_raw(bc, header);
    bc = mem::write_raw(bc, std::span<const std::uint8_t>(entity_type.bytes.data() + 1, 5));
    if (!identity.empty()) bc = mem::write_raw(bc, identity);
    bc = mem::write_raw(bc, fields.to_bytes());
    mem::finalize_allocation(bc);
    return reinterpret_cast<const std::uint8_t*>(bc.start);
}

std::string key_what(const Any0_& key) { return "key: " + debug_form(key); }

}  // namespace

std::optional<std::string> verify_valid_fields_dict_for_entity(const Dict_& fields) {
    IteratorItemsDict1 items = dict_items(fields);
    while (auto pair = items.next()) {
        const auto& [key, value] = *pair;
        auto text = key.narrow<String_>();
        if (!text) return std::string("Field names must be strings");
        const std::string_view name = text->as_str();
        if (name.empty() || name.back() != '_') continue;
        if (value.narrow<Set_>() || value.narrow<Array_>() || value.variant() == V::SymbolicExpression) continue;
        return "Key ending with '_' must have a Set, Array, or SymbolicExpression as value: key=" + debug_form(key) +
               ", value=" + debug_form(value);
    }
    return std::nullopt;
}

Dict_ fields_dict_at(const std::uint8_t* p, std::string_view owner) {
    if (p[0] != 36 && p[0] != 37)
        panic(fmt::format("internal error: entered unreachable code: {} always contains a Dict1 or Dict2", owner));
    return *qel_value_from_pointer_no_copy(p).narrow<Dict_>();
}

std::optional<Any0_> field_by_encoding(const Dict_& fields, const Any0_& key) {
    const ValueBytes wanted = key.to_bytes();
    IteratorItemsDict1 items = dict_items(fields);
    while (auto pair = items.next()) {
        const ValueBytes have = pair->first.to_bytes();
        if (have.size() == wanted.size() && std::memcmp(have.data(), wanted.data(), have.size()) == 0)
            return pair->second;
    }
    return std::nullopt;
}

template <class T>
std::expected<T, ErrorWithoutUID_> typed_field(const Dict_& fields, std::string_view key) {
    const Any0_ key_value = to_any0(String_::new_(key));
    auto found = field_by_encoding(fields, key_value);
    if (!found) return std::unexpected(mem::build_error_without_uid("KeyNotFound", "what", key_what(key_value)));
    if constexpr (requires { T::member_of(V::Nil); }) {
        if (auto t = found->template narrow<T>()) return *t;
    } else {
        if (auto t = found->template as<T>()) return *t;
    }
    return std::unexpected(mem::build_error_without_uid("WrongType", [&](mem::DictMut_ d) {
        return std::move(d).insert(std::string_view("what"), std::string_view(key_what(key_value)))
            .insert(std::string_view("value"), std::string_view("\"TODO\""));
    }));
}

template std::expected<Bool_, ErrorWithoutUID_> typed_field<Bool_>(const Dict_&, std::string_view);
template std::expected<Array_, ErrorWithoutUID_> typed_field<Array_>(const Dict_&, std::string_view);
template std::expected<String_, ErrorWithoutUID_> typed_field<String_>(const Dict_&, std::string_view);
template std::expected<Dict_, ErrorWithoutUID_> typed_field<Dict_>(const Dict_&, std::string_view);
template std::expected<Type_, ErrorWithoutUID_> typed_field<Type_>(const Dict_&, std::string_view);
template std::expected<Bytes_, ErrorWithoutUID_> typed_field<Bytes_>(const Dict_&, std::string_view);

std::optional<Dict_> entity_fields(const Entity_& entity) {
    const Any0_ e = to_any0(entity);
    switch (e.variant()) {
    case V::EntityUnidentifiedFields: return e.as<EntityUnidentifiedFields_>()->inner_fields_from_uncounted_reference();
    case V::EntityUidFields: return e.as<EntityUidFields_>()->inner_fields_from_uncounted_reference();
    case V::EntityLocalNameFields: return e.as<EntityLocalNameFields_>()->inner_fields_from_uncounted_reference();
    case V::EntitySnapshotFields: return e.as<EntitySnapshotFields_>()->inner_fields_from_uncounted_reference();
    case V::EntitySnapshotPartialFields:
        return e.as<EntitySnapshotPartialFields_>()->inner_fields_from_uncounted_reference();
    case V::EntityHashedPartialFields: return e.as<EntityHashedPartialFields_>()->inner_fields_from_uncounted_reference();
    default: return std::nullopt;
    }
}

// EntityUnidentifiedFields_

std::expected<EntityUnidentifiedFields_, std::string> EntityUnidentifiedFields_::new_(const EntityType_& entity_type,
                                                                                    const Dict_& fields) {
    if (auto message = verify_valid_fields_dict_for_entity(fields)) return std::unexpected(std::move(*message));
    return at(write_record(44, entity_type, {}, fields));
}

EntityType_ EntityUnidentifiedFields_::_entity_type() const { return EntityType_::from_token(ptr() + 1); }

Dict_ EntityUnidentifiedFields_::inner_fields_from_uncounted_reference() const {
    return fields_dict_at(ptr() + 6, "EntityUnidentifiedFields_");
}

std::optional<Any0_> EntityUnidentifiedFields_::_get(const Any0_& key) const {
    return field_by_encoding(inner_fields_from_uncounted_reference(), key);
}

IteratorKeysDict1 EntityUnidentifiedFields_::_keys() const {
    return IteratorKeysDict1(dict_item_region(inner_fields_from_uncounted_reference()));
}
IteratorItemsDict1 EntityUnidentifiedFields_::_items() const {
    return IteratorItemsDict1(dict_item_region(inner_fields_from_uncounted_reference()));
}
IteratorValuesDict1 EntityUnidentifiedFields_::_values() const {
    return IteratorValuesDict1(dict_item_region(inner_fields_from_uncounted_reference()));
}

template <class T>
std::expected<T, ErrorWithoutUID_> EntityUnidentifiedFields_::__get(std::string_view key) const {
    return typed_field<T>(inner_fields_from_uncounted_reference(), key);
}
template std::expected<Bool_, ErrorWithoutUID_> EntityUnidentifiedFields_::__get<Bool_>(std::string_view) const;
template std::expected<Array_, ErrorWithoutUID_> EntityUnidentifiedFields_::__get<Array_>(std::string_view) const;
template std::expected<String_, ErrorWithoutUID_> EntityUnidentifiedFields_::__get<String_>(std::string_view) const;
template std::expected<Dict_, ErrorWithoutUID_> EntityUnidentifiedFields_::__get<Dict_>(std::string_view) const;
template std::expected<Type_, ErrorWithoutUID_> EntityUnidentifiedFields_::__get<Type_>(std::string_view) const;

// EntityUidFields_

std::expected<EntityUidFields_, std::string> EntityUidFields_::new_(const EntityType_& entity_type, std::string_view uid,
                                                                    const Dict_& fields) {
    if (auto message = verify_valid_fields_dict_for_entity(fields)) return std::unexpected(std::move(*message));
    auto parsed = PlatonicUID_::new_(uid);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    return at(write_record(45, entity_type, parsed->bytes, fields));
}

EntityType_ EntityUidFields_::_entity_type() const { return EntityType_::from_token(ptr() + 1); }

std::string EntityUidFields_::_uid() const { return uid_text_at(ptr() + 6); }

EntityUid_ EntityUidFields_::to_EntityUid_() const {
    EntityUid_ e;
    e.bytes[0] = 33;
    std::memcpy(e.bytes.data() + 1, ptr() + 1, 15);
    return e;
}

Dict_ EntityUidFields_::inner_fields_from_uncounted_reference() const {
    return fields_dict_at(ptr() + 16, "EntityUidFields_");
}

std::optional<Any0_> EntityUidFields_::_get(const Any0_& key) const {
    return field_by_encoding(inner_fields_from_uncounted_reference(), key);
}

IteratorKeysDict1 EntityUidFields_::_keys() const {
    return IteratorKeysDict1(dict_item_region(inner_fields_from_uncounted_reference()));
}
IteratorItemsDict1 EntityUidFields_::_items() const {
    return IteratorItemsDict1(dict_item_region(inner_fields_from_uncounted_reference()));
}
IteratorValuesDict1 EntityUidFields_::_values() const {
    return IteratorValuesDict1(dict_item_region(inner_fields_from_uncounted_reference()));
}

template <class T>
std::expected<T, ErrorWithoutUID_> EntityUidFields_::__get(std::string_view key) const {
    return typed_field<T>(inner_fields_from_uncounted_reference(), key);
}
template std::expected<Array_, ErrorWithoutUID_> EntityUidFields_::__get<Array_>(std::string_view) const;
template std::expected<String_, ErrorWithoutUID_> EntityUidFields_::__get<String_>(std::string_view) const;

// EntityLocalNameFields_

std::expected<EntityLocalNameFields_, std::string> EntityLocalNameFields_::new_(const EntityType_& entity_type,
                                                                                const Any0_& name,
                                                                                const Dict_& fields) {
    if (auto message = verify_valid_fields_dict_for_entity(fields)) return std::unexpected(std::move(*message));
    const V v = name.variant();
    if (!is_string(v) && !is_integer(v)) return std::unexpected(std::string("Local name must be a String or an Int"));
    const ValueBytes name_bytes = name.to_bytes();
    std::vector<std::uint8_t> identity(1 + name_bytes.size(), 0);
    std::memcpy(identity.data() + 1, name_bytes.data(), name_bytes.size());
    return at(write_record(46, entity_type, identity, fields));
}

EntityType_ EntityLocalNameFields_::_entity_type() const { return EntityType_::from_token(ptr() + 1); }

Any0_ EntityLocalNameFields_::_local_name() const { return qel_value_from_pointer_no_copy(ptr() + 7); }

std::optional<std::string> EntityLocalNameFields_::local_name() const {
    const Any0_ name = _local_name();
    if (auto s = name.narrow<String_>()) return std::string(s->as_str());
    if (is_integer(name.variant())) return name.pretty_print(0, false).first;
    return std::nullopt;
}

Dict_ EntityLocalNameFields_::inner_fields_from_uncounted_reference() const {
    return fields_dict_at(ptr() + 7 + size_of_qelvalue_at_ptr(ptr() + 7), "EntityLocalNameFields_");
}

std::optional<Any0_> EntityLocalNameFields_::_get(const Any0_& key) const {
    return field_by_encoding(inner_fields_from_uncounted_reference(), key);
}

IteratorKeysDict1 EntityLocalNameFields_::_keys() const {
    return IteratorKeysDict1(dict_item_region(inner_fields_from_uncounted_reference()));
}

}  // namespace qel::layout_types

namespace qel::layout_types {

std::string EntityUnidentifiedFields_::repr() const { return Any0_::from(*this).pretty_print(0, false).first; }
std::string EntityUidFields_::repr() const { return Any0_::from(*this).pretty_print(0, false).first; }
std::string EntityLocalNameFields_::repr() const { return Any0_::from(*this).pretty_print(0, false).first; }

}  // namespace qel::layout_types
