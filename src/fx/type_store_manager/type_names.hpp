#pragma once
// Tokens back to names: entity, error and effect type tokens (one space) and relation type
// tokens (their own space). The local stores answer first; the parent is asked last.
#include <expected>
#include <string>

#include "fx/type_store_manager/error_values.hpp"
#include "fx/type_store_manager/type_token.hpp"

namespace qel::fx::type_store_manager {

// The name of an entity, error or effect type token, or an error value of "GetEntityTypeName".
std::expected<std::string, ErrorWithoutUID_> get_entity_type_name(const EntityTypeToken& token);
// The name of a relation type token, or an error value of "GetRelationTypeName".
std::expected<std::string, ErrorWithoutUID_> get_relation_type_name(const RelationTypeToken& token);

// The name accessors of the type values: the name, or one fixed failure text per kind.
// Entity and error types share the lookup and the text.
std::expected<std::string, std::string> entity_type_name_text(const EntityTypeToken& token);
std::expected<std::string, std::string> relation_type_name_text(const RelationTypeToken& token);

// The name of a relation token for the printers of relation values; a token without a name
// prints as the token's own debug text, "RelationTypeEncoding([..])".
std::string get_relation_name_from_encoding(const RelationTypeToken& token);

}  // namespace qel::fx::type_store_manager
