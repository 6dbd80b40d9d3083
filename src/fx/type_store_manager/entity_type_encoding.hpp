#pragma once
// Entity type names and their five-byte tokens: the bootstrap table that answers without any
// store, and the entry point `get_or_generate_encoding`.
//
// The bootstrap table must answer before anything else exists: the shelf of a thread asks for
// "ShelfAllocator" while it is being created, so these lookups take no lock and place nothing on
// any shelf.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "fx/type_store_manager/type_token.hpp"

namespace qel::fx::type_store_manager {


// The token of one of the fifteen built-in bootstrap names, or nothing.
std::optional<EntityTypeToken> entity_type_lookup_bootstrap(std::string_view name) noexcept;
// The reverse direction over the same fifteen pairs.
std::optional<std::string_view> entity_type_name_lookup_bootstrap(const EntityTypeToken& token) noexcept;

// A non-empty name, "A".."Z" first, then ASCII letters and digits only.
bool is_valid_entity_type_name(std::string_view name) noexcept;

// The token of an entity, relation, error or effect type name, or a failure text.
std::expected<EntityTypeToken, std::string> get_or_generate_encoding(std::string_view name);

// Names outside the bootstrap table go the type store's road (`resolve_entity_type_encoding`).
// A resolver installed here answers them instead; tests use it to fix the tokens of names that
// no store of theirs knows.
using EncodingResolver = std::expected<EntityTypeToken, std::string> (*)(std::string_view name);
void install_encoding_resolver(EncodingResolver resolver) noexcept;

}  // namespace qel::fx::type_store_manager
