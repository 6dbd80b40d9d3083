#pragma once
// The built-in entity types (1,616 names with fixed tokens) and the embedded relation types (217),
// compiled into the program from builtin_entity_types.tsv and builtin_relation_types.tsv.
//
// These lookups are on the hot path of nearly every constructor: they read immutable tables only,
// take no lock and allocate nothing.
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fx/type_store_manager/builtin_types_generated.hpp"
#include "fx/type_store_manager/type_token.hpp"
#include "layout_types/any0.hpp"

namespace qel::fx::type_store_manager {

// The token of a built-in entity type name, or nothing (a perfect hash: one hash, one compare).
std::optional<EntityTypeToken> builtin_entity_type_token(std::string_view name) noexcept;
// The same answer by binary search over the names; kept for the benchmark that chose the hash.
std::optional<EntityTypeToken> builtin_entity_type_token_by_bisection(std::string_view name) noexcept;
// The name of a built-in entity type token, or nothing (bisection over the token values).
std::optional<std::string_view> builtin_entity_type_name(const EntityTypeToken& token) noexcept;

// Every built-in entity type, then every embedded relation type, in table order.
void for_each_builtin_entity_type(const std::function<void(std::string_view, const EntityTypeToken&)>& visit);
void for_each_builtin_relation_type(const std::function<void(std::string_view, const RelationTypeToken&)>& visit);

// The embedded relation types, both directions.
std::optional<RelationTypeToken> builtin_relation_type_token(std::string_view name) noexcept;
std::optional<std::string_view> builtin_relation_type_name(const RelationTypeToken& token) noexcept;

// ---- EntEnum ----------------------------------------------------------------------------------
//
// Compiled code branches on an entity's type by comparing one 64-bit discriminant, the value of
// the entity's token, with the members it handles (`EntEnumKind`); every other value, built-in
// or not, goes to its fallback branch. The payload is the entity's own handle, so an `EntEnum`
// refers to the same encoded bytes as the entity it was made from.
struct EntEnum {
    std::uint64_t discriminant;
    layout_types::Entity_ entity;

    static EntEnum from_token(const EntityTypeToken& token, const layout_types::Entity_& entity) noexcept {
        return EntEnum{token_value(token), entity};
    }
    bool is(EntEnumKind kind) const noexcept { return discriminant == static_cast<std::uint64_t>(kind); }
};

// The member name of a discriminant, or nothing when it is no member.
std::optional<std::string_view> ent_enum_member_name(std::uint64_t discriminant) noexcept;

// The text form: "Name(Name(<entity text>))" for a member; for a value that is no member,
// "EntEnum(<token hex text>)(<entity text>)".
std::string ent_enum_text(std::uint64_t discriminant, std::string_view entity_debug_text);
// The same for a value, with the entity union's own debugging form as the entity text.
std::string ent_enum_text(const EntEnum& e);

}  // namespace qel::fx::type_store_manager
