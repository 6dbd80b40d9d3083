#include "fx/type_store_manager/type_names.hpp"

#include <fmt/format.h>

#include "fx/log_store/log_store.hpp"
#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "fx/type_store_manager/local_stores.hpp"
#include "fx/type_store_manager/parent_request.hpp"

namespace qel::fx::type_store_manager {
namespace {

constexpr EntityTypeToken kEventToken{0xb4, 0xe8, 0x59, 0xda, 0xed};
constexpr EntityTypeToken kEntityTypeLookupToken{0xed, 0xb2, 0x22, 0x44, 0xd7};
constexpr EntityTypeToken kRelationTypeLookupToken{0x8e, 0xeb, 0x4c, 0xdf, 0x12};

// Asks the parent for the name of `token` and checks the reply's "name" field.
std::expected<std::string, ErrorWithoutUID_> ask_parent_for_name(std::string_view error_type, std::string effect,
                                                           const EntityTypeToken& effect_token,
                                                           const EntityTypeToken& token) {
    auto reply = send_request_to_pelmarix(ParentRequest{std::move(effect), effect_token, "encoding", token}, 3.0);
    if (!reply) return std::unexpected(std::move(reply.error()));
    if (!reply->is_entity || !reply->unidentified_with_fields)
        return std::unexpected(make_error_value(error_type, "pelmarix response was not an entity with fields"));
    const ReplyFieldValue* name = reply->field("name");
    if (!name) return std::unexpected(make_error_value(error_type, "pelmarix response missing 'name' field"));
    const auto* text = std::get_if<std::string>(name);
    if (!text) return std::unexpected(make_error_value(error_type, "pelmarix 'name' field was not a string"));
    return *text;
}

void log_name_from_parent(std::string_view what, const EntityTypeToken& token, const std::string& name) {
    if (!log_store::log_level_allows(1.0)) return;
    log_store::add_pre_enriched_log_bytes_at_level(
        2,
        log_store::encode_record_entity(log_store::RecordEntity{kEventToken, 
                                      {{"what", std::string(what)},
                                       {"encoding", token_hex(token)},
                                       {"name", name},
                                       {"timestamp", log_store::unix_seconds_now()},
                                       {"level", 1.0}}}),
        1.0);
}

}  // namespace

std::expected<std::string, ErrorWithoutUID_> get_entity_type_name(const EntityTypeToken& token) {
    if (auto n = entity_type_name_lookup_bootstrap(token)) return std::string(*n);
    // Built-in tokens answer before the generated cache: registration never lets that cache give
    // a built-in token another name, and this way the common case takes no lock.
    if (auto n = builtin_entity_type_name(token)) return std::string(*n);
    if (auto n = generated_cache_lookup_reverse(token)) return *n;
    if (auto n = local_entity_type_db_name(token)) return *n;
    if (auto n = vault_cache_lookup_name(token)) {
        local_entity_type_db_insert(*n, token);
        return *n;
    }
    if (auto r = refresh_namespace_entity_types(); !r)
        return std::unexpected(make_error_value("GetEntityTypeName", r.error()));
    if (auto n = generated_cache_lookup_reverse(token)) return *n;
    if (get_unknown_entity_type_policy() != UnknownEntityTypePolicy::FromParentOrError)
        return std::unexpected(
            make_error_value("GetEntityTypeName", "EntityType not found for encoding: " + token_debug(token)));

    auto name = ask_parent_for_name("GetEntityTypeName", "EntityTypeLookup", kEntityTypeLookupToken, token);
    if (!name) return name;
    std::pair<std::string, EntityTypeToken> pair{*name, token};
    if (auto r = register_local_entity_type_mappings({&pair, 1}); !r)
        return std::unexpected(make_error_value("GetEntityTypeName", r.error()));
    local_entity_type_db_insert(*name, token);
    vault_cache_insert_and_persist(*name, token);
    log_name_from_parent("CachedEntityTypeNameFromPelmarix", token, *name);
    return name;
}

std::expected<std::string, ErrorWithoutUID_> get_relation_type_name(const RelationTypeToken& token) {
    if (auto n = local_relation_type_db_name(token)) return *n;
    if (get_unknown_entity_type_policy() == UnknownEntityTypePolicy::AlwaysError)
        return std::unexpected(make_error_value(
            "GetRelationTypeName",
            fmt::format("RelationType not found for encoding: {} (always_error — pelmarix lookup skipped)",
                        token_debug(token))));
    auto name = ask_parent_for_name("GetRelationTypeName", "RelationTypeLookup", kRelationTypeLookupToken, token);
    if (!name) return name;
    local_relation_type_db_insert(*name, token);
    log_name_from_parent("CachedRelationTypeNameFromPelmarix", token, *name);
    return name;
}

std::expected<std::string, std::string> entity_type_name_text(const EntityTypeToken& token) {
    if (auto n = entity_type_name_lookup_bootstrap(token)) return std::string(*n);
    auto name = get_entity_type_name(token);
    if (name) return *name;
    return std::unexpected(fmt::format("💥💥 EntityType not found in map: {} 💥💥", token_debug(token)));
}

std::expected<std::string, std::string> relation_type_name_text(const RelationTypeToken& token) {
    auto name = get_relation_type_name(token);
    if (name) return *name;
    return std::unexpected(fmt::format("💥💥 RelationType not found: {} 💥💥", token_debug(token)));
}

std::string get_relation_name_from_encoding(const RelationTypeToken& token) {
    auto name = get_relation_type_name(token);
    if (name) return *name;
    return "RelationTypeEncoding(" + token_debug(token) + ")";
}

}  // namespace qel::fx::type_store_manager
