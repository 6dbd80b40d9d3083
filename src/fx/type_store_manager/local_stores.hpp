#pragma once
// The places in a process where an entity type name and its token are found without asking
// another process, and the one door through which new pairs enter them:
//
//   bootstrap table      compiled in, 15 pairs (entity_type_encoding.hpp)
//   local database       the 1,616 built-in pairs plus write-backs
//   generated cache      two hash maps behind one mutex, filled only by registration
//   vault cache          a file shared by the processes of the machine
//
// The local database and the vault cache are dictionary databases of the memory-mapped database
// subsystem; until it exists they are TEMPORARY SEAMS (docs/architecture.md): the local database
// answers from the built-in table with the same tokens and keeps write-backs in memory, and the
// vault cache is never read or written.
#include <functional>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "fx/type_store_manager/type_token.hpp"

namespace qel::fx::type_store_manager {

// ---- Local entity-type database ---------------------------------------------------------------
std::optional<EntityTypeToken> local_entity_type_db_token(std::string_view name);
std::optional<std::string> local_entity_type_db_name(const EntityTypeToken& token);
// Writes the pair in both directions; the result is not reported.
void local_entity_type_db_insert(std::string_view name, const EntityTypeToken& token);

// ---- Local relation-type database (same seam, relation token space) ----------------------------
std::optional<RelationTypeToken> local_relation_type_db_token(std::string_view name);
std::optional<std::string> local_relation_type_db_name(const RelationTypeToken& token);
void local_relation_type_db_insert(std::string_view name, const RelationTypeToken& token);

// ---- Generated cache ----------------------------------------------------------------------------
// Both answer "not found" without taking any lock until the first registration.
// Every pair the local entity-type database holds (its built-in content, then its write-backs),
// then every pair of the generated cache; a name may come twice.
void for_each_local_entity_type_pair(const std::function<void(std::string_view, const EntityTypeToken&)>& visit);
// Every pair the local relation-type database holds.
void for_each_local_relation_type_pair(const std::function<void(std::string_view, const RelationTypeToken&)>& visit);

std::optional<EntityTypeToken> generated_cache_lookup_forward(std::string_view name);
std::optional<std::string> generated_cache_lookup_reverse(const EntityTypeToken& token);

// ---- Vault cache --------------------------------------------------------------------------------
// The vault directory, decided once per process from QEL_VAULT_DIR or the "vault_=" entry of
// ~/.config/qel/config.nuv.py; nothing when there is no vault.
std::optional<std::filesystem::path> get_vault_path_lightweight();
// The same decision from explicit inputs (the variables' values and the config file's text).
std::optional<std::filesystem::path> decide_vault_path(std::optional<std::string_view> qel_vault_dir,
                                                       std::optional<std::string_view> home,
                                                       std::optional<std::string_view> config_text);
std::optional<EntityTypeToken> vault_cache_lookup_encoding(std::string_view name);
std::optional<std::string> vault_cache_lookup_name(const EntityTypeToken& token);
void vault_cache_insert_and_persist(std::string_view name, const EntityTypeToken& token);

// ---- Registration -------------------------------------------------------------------------------
std::expected<void, std::string> check_mapping(std::string_view name, const EntityTypeToken& token,
                                               const std::optional<EntityTypeToken>& known_token,
                                               const std::optional<std::string>& known_name);

// Registers every pair or none; on success all pairs are in the generated cache.
std::expected<void, std::string> register_local_entity_type_mappings(
    std::span<const std::pair<std::string, EntityTypeToken>> pairs);

}  // namespace qel::fx::type_store_manager
