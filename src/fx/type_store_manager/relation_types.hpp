#pragma once
// Relation type names to their own tokens. One store only, the local relation-type database
// (seeded with the 217 embedded names; see local_stores.hpp for its seam); the parent is asked
// under every policy but "always_error", and the name rule is tested only after every lookup
// failed.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "fx/type_store_manager/error_values.hpp"
#include "fx/type_store_manager/type_token.hpp"

namespace qel::fx::type_store_manager {

// Lower-case snake case: ASCII lower-case letters, digits and single inner underscores. The
// empty text and a text of underscores only pass this test (the edge rules come after it).
bool is_snake_case_name(std::string_view name) noexcept;

std::expected<RelationTypeToken, ErrorWithoutUID_> get_relation_type_encoding(std::string_view name);
std::expected<RelationTypeToken, std::string> get_or_generate_rt_encoding(std::string_view name);

std::expected<void, std::string> write_rel_encoding_to_file(std::string_view name, const RelationTypeToken& token,
                                                            const std::filesystem::path& path);

}  // namespace qel::fx::type_store_manager
