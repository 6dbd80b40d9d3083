#pragma once
// Entity builders: an entity assembled in place on a write cursor. Header and type token first,
// then at most one identity (a local name or a platonic UID), then the fields dict, opened with a
// long header and closed into its smallest form by `freeze`. Each step returns the next state, so
// a state offers only the operations valid for the bytes written so far; the kind of entity is
// changed by rewriting its one header byte, never by copying. The same builders make effect
// instances (the header 69 in front of one entity whose token is the effect type).
//
// Fields are not checked: keys may repeat and stay in the order given.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "various/memory/writable.hpp"

namespace qel::various::memory {

using EntityToken = std::array<std::uint8_t, 5>;

namespace detail {

// Writes a field: the key as text in its smallest string layout, then the value.
template <class V>
void write_field(BufferControl& bc, std::string_view key, const V& value) {
    write_into(bc, key);
    write_into(bc, value);
}
inline std::string_view key_text(std::string_view key) { return key; }
std::string_view key_text(const layout_types::String_& key);

void open_fields(BufferControl& bc);
// Closes the fields dict that starts `dict_offset` bytes past `start`; returns nothing, the
// entity's size follows from the dict.
void close_fields(const BufferControl& bc, std::uint64_t dict_offset);
void set_header(const BufferControl& bc, std::uint64_t offset, std::uint8_t code);

}  // namespace detail

// The fields states: the header is already rewritten and the dict open; `Handle` is what
// `freeze` returns.
template <class Handle>
class FieldsMut {
public:
    FieldsMut(BufferControl bc, std::uint64_t dict_offset) : bc_(bc), dict_offset_(dict_offset) {}

    template <class K, class V>
    FieldsMut add_field(const K& key, const V& value) && {
        detail::write_field(bc_, detail::key_text(key), value);
        return std::move(*this);
    }
    // Writes nothing at all, not even the key, when the value is absent.
    template <class K, class V>
    FieldsMut add_field_optional(const K& key, const std::optional<V>& value) && {
        if (value) detail::write_field(bc_, detail::key_text(key), *value);
        return std::move(*this);
    }
    Handle freeze() && {
        detail::close_fields(bc_, dict_offset_);
        finalize_allocation(bc_);
        return Handle::at(reinterpret_cast<const std::uint8_t*>(bc_.start));
    }
    // For a builder started on a parent's cursor: closes the dict and reports to the parent.
    WriteResult finalize() && {
        detail::close_fields(bc_, dict_offset_);
        std::uint64_t size = layout_types::size_of_qelvalue_at_ptr(reinterpret_cast<const std::uint8_t*>(bc_.start));
        return WriteResult{size, bc_.total_data_shift, bc_.end};
    }
    const BufferControl& cursor() const noexcept { return bc_; }

private:
    BufferControl bc_;
    std::uint64_t dict_offset_;
};

using EntityUnidentifiedFieldsMut_ = FieldsMut<layout_types::EntityUnidentifiedFields_>;
using EntityLocalNameFieldsMut_ = FieldsMut<layout_types::EntityLocalNameFields_>;
using EntityUidFieldsMut_ = FieldsMut<layout_types::EntityUidFields_>;
using FXInstanceFieldsMut_ = FieldsMut<layout_types::FXInstance_>;

class EntityLocalNameMut_ {
public:
    explicit EntityLocalNameMut_(BufferControl bc) : bc_(bc) {}
    template <class K, class V>
    EntityLocalNameFieldsMut_ add_field(const K& key, const V& value) && {
        return std::move(*this).change_type_to_entity_local_name_fields().add_field(key, value);
    }
    EntityLocalNameFieldsMut_ change_type_to_entity_local_name_fields() &&;
    layout_types::EntityLocalName_ freeze() &&;
    const BufferControl& cursor() const noexcept { return bc_; }

private:
    BufferControl bc_;
};

class EntityUidMut_ {
public:
    explicit EntityUidMut_(BufferControl bc) : bc_(bc) {}
    template <class K, class V>
    EntityUidFieldsMut_ add_field(const K& key, const V& value) && {
        return std::move(*this).change_type_to_entity_platonic_fields().add_field(key, value);
    }
    EntityUidFieldsMut_ change_type_to_entity_platonic_fields() &&;
    const BufferControl& cursor() const noexcept { return bc_; }

private:
    BufferControl bc_;
};

class EntityUnidentifiedMut_ {
public:
    explicit EntityUnidentifiedMut_(BufferControl bc) : bc_(bc) {}

    EntityLocalNameMut_ add_local_name(std::string_view name) &&;
    EntityLocalNameMut_ add_local_name(const layout_types::String_& name) && {
        return std::move(*this).add_local_name(detail::key_text(name));
    }
    EntityLocalNameMut_ add_local_name_with_flag(std::uint8_t flag, const layout_types::String_& name) &&;
    // The name is an integer or a string value, written unchanged.
    EntityLocalNameMut_ add_local_name_int_or_str_unchecked(const layout_types::Any0_& name) &&;

    // 20 hex digits, optionally after "🍃-"; "InvalidUID: ..." and nothing written on failure.
    std::expected<EntityUidMut_, std::string> add_platonic_uid_generic(std::string_view text) &&;
    // The full platonic UID text form; the parser's text on failure.
    std::expected<EntityUidMut_, std::string> add_platonic_uid_from_str(std::string_view text) &&;

    template <class K, class V>
    EntityUnidentifiedFieldsMut_ add_field(const K& key, const V& value) && {
        return std::move(*this).change_type_to_entity_unidentified_fields().add_field(key, value);
    }
    EntityUnidentifiedFieldsMut_ change_type_to_entity_unidentified_fields() &&;
    const BufferControl& cursor() const noexcept { return bc_; }

private:
    BufferControl bc_;
};

class FXInstanceMut_ {
public:
    explicit FXInstanceMut_(BufferControl bc) : bc_(bc) {}
    template <class K, class V>
    FXInstanceFieldsMut_ add_field(const K& key, const V& value) && {
        detail::open_fields(bc_);
        detail::write_field(bc_, detail::key_text(key), value);
        detail::set_header(bc_, 1, 44);
        return FXInstanceFieldsMut_(bc_, 7);
    }
    layout_types::FXInstance_ freeze() &&;
    const BufferControl& cursor() const noexcept { return bc_; }

private:
    BufferControl bc_;
};

// Starting an entity: the token, then a cursor from the allocator, then header 35 and the token.
EntityUnidentifiedMut_ EntityMut(const EntityToken& token, BufferControl bc);
// A type name goes through the type store; a refusal stops the thread with its text.
EntityUnidentifiedMut_ EntityMut(std::string_view type_name, BufferControl bc);
EntityUnidentifiedMut_ EntityMut(const layout_types::EntityType_& type, BufferControl bc);
std::expected<EntityUnidentifiedMut_, std::string> try_entity_mut(std::string_view type_name, Shelf shelf);
FXInstanceMut_ FXInstanceMut(const EntityToken& fx_type_token, Shelf shelf);

template <AllocatorLike P>
EntityUnidentifiedMut_ EntityMut(const EntityToken& token, P&& parent) {
    return EntityMut(token, get_buffer_control(parent));
}
// The token of a type name, or a panic with the type store's text.
EntityToken entity_token_or_panic(std::string_view type_name);

template <AllocatorLike P>
EntityUnidentifiedMut_ EntityMut(std::string_view type_name, P&& parent) {
    const EntityToken token = entity_token_or_panic(type_name);  // before any space is reserved
    return EntityMut(token, get_buffer_control(parent));
}

// "InvalidUID: " and the text form of the "InvalidUID" error with that description.
std::string invalid_uid_error_text(std::string_view description);

}  // namespace qel::various::memory
