#pragma once
// Entity, error and effect type names to tokens: the resolution order, the policy for names that
// no store knows, the making of new tokens and the developer encoding file.
//
// One name has one token whatever its "ET.", "FX." or "Error." prefix; names are passed without
// it. Built-in names answer from compiled tables without a lock, a file or an allocation.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fx/type_store_manager/error_values.hpp"
#include "fx/type_store_manager/type_token.hpp"

namespace qel::fx::type_store_manager {

// What happens to a valid name that no store knows; read once per process from
// QEL_UNKNOWN_ENTITY_TYPE.
enum class UnknownEntityTypePolicy {
    AlwaysError,        // "always_error": never ask the parent
    FromParentOrError,  // unset, "from_parent_or_error", "error", "fail": ask the parent (default)
    Generate,           // "generate": make a new token locally
    Persist,            // "persist": as Generate, and append it to the developer file
};

// The policy named by a value of QEL_UNKNOWN_ENTITY_TYPE (nothing: unset or not valid UTF-8), or
// the panic text for a value outside the table.
std::expected<UnknownEntityTypePolicy, std::string> parse_unknown_entity_type_policy(
    std::optional<std::string_view> value);
// The process's policy; the first call reads the variable and stops the thread with the panic
// text when its value is invalid.
UnknownEntityTypePolicy get_unknown_entity_type_policy();
// Tests only: answer `policy` instead of the process's policy (nothing restores it).
void override_unknown_entity_type_policy_for_testing(std::optional<UnknownEntityTypePolicy> policy);

// Everything after the bootstrap table on the way from a name to its token; called by
// `get_or_generate_encoding` for a valid name that is not a bootstrap name.
std::expected<EntityTypeToken, std::string> resolve_entity_type_encoding(std::string_view name);

// The lookup that may ask the parent; `refresh` re-reads the user namespaces first.
std::expected<EntityTypeToken, ErrorWithoutUID_> get_entity_type_encoding_inner(std::string_view name, bool refresh);

// The local stores in order: bootstrap table, generated cache, local database, vault cache.
std::optional<EntityTypeToken> lookup_local_encoding(std::string_view name);

// Makes a new token for the name (or finds one registered meanwhile); up to 16 attempts.
std::expected<EntityTypeToken, std::string> generated_cache_insert(std::string_view name);

// Appends one "ET.EntityTypeEncoding" line to the developer encoding file at `path`; the
// file-system error's text on failure.
std::expected<void, std::string> write_ent_encoding_to_file(std::string_view name, const EntityTypeToken& token,
                                                            const std::filesystem::path& path);

// Shared by the entity and relation developer files: appends `line` to the list in the file.
std::expected<void, std::string> append_line_to_encoding_list(const std::filesystem::path& path,
                                                              const std::string& line);
// A fresh platonic UID text: the leaf emoji, "-" and 20 lowercase hex digits.
std::string fresh_platonic_uid_text();
// Five random bytes from the calling thread's generator.
EntityTypeToken random_token();

// Re-reads the user configuration and registers the entity types its namespaces declare.
// TEMPORARY SEAM: the user configuration is not read yet; succeeds without registering anything.
std::expected<void, std::string> refresh_namespace_entity_types();

// The path of a developer encoding file under QEL_SRC_DIR ("/" added when missing), or nothing
// when QEL_SRC_DIR is unset.
std::optional<std::string> developer_encoding_file_path(std::string_view file_name);

}  // namespace qel::fx::type_store_manager
