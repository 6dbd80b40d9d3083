#pragma once
// INTEGRATION POINT (see docs/architecture.md, "Temporary seams"): the bootstrap table, the name
// rule and the entry point `get_or_generate_encoding` belong to entity_type_encoding.{hpp,cpp},
// which the memory layer brings. Until it is on main this file declares the same functions and
// bootstrap_table_pending.cpp defines them; when it lands, this pair is deleted, includes of it
// become includes of entity_type_encoding.hpp, and that file's `get_or_generate_encoding`
// calls `resolve_entity_type_encoding` after its bootstrap step.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "fx/type_store_manager/type_token.hpp"

namespace qel::fx::type_store_manager {

// The token of one of the fifteen bootstrap names, or nothing; no lock, no allocation.
std::optional<EntityTypeToken> entity_type_lookup_bootstrap(std::string_view name) noexcept;
// The reverse direction over the same fifteen pairs.
std::optional<std::string_view> entity_type_name_lookup_bootstrap(const EntityTypeToken& token) noexcept;

// A non-empty name, "A".."Z" first, then ASCII letters and digits only.
bool is_valid_entity_type_name(std::string_view name) noexcept;

// The token of an entity, error or effect type name (without its prefix), or a failure text.
std::expected<EntityTypeToken, std::string> get_or_generate_encoding(std::string_view name);

}  // namespace qel::fx::type_store_manager
