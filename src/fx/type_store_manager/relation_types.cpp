#include "fx/type_store_manager/relation_types.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "fx/log_store/log_store.hpp"
#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "fx/type_store_manager/local_stores.hpp"
#include "fx/type_store_manager/parent_request.hpp"

namespace qel::fx::type_store_manager {
namespace {

constexpr EntityTypeToken kEventToken{0xb4, 0xe8, 0x59, 0xda, 0xed};
constexpr EntityTypeToken kRelationTypeGetOrCreateToken{0x1d, 0x4c, 0x1a, 0x20, 0x37};
constexpr EntityTypeToken kRelationTypeEncodingResponseToken{0xd9, 0x3e, 0xd0, 0xbb, 0x6d};

std::expected<RelationTypeToken, ErrorWithoutUID_> relation_error(std::string description) {
    return std::unexpected(make_error_value("GetRelationTypeEncoding", std::move(description)));
}

}  // namespace

bool is_snake_case_name(std::string_view name) noexcept {
    std::size_t b = name.find_first_not_of('_');
    if (b == std::string_view::npos) return true;
    std::size_t e = name.find_last_not_of('_');
    std::string_view inner = name.substr(b, e - b + 1);
    char prev = 0;
    for (char c : inner) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c == '_' && prev != '_');
        if (!ok) return false;
        prev = c;
    }
    return true;
}

std::expected<RelationTypeToken, ErrorWithoutUID_> get_relation_type_encoding(std::string_view name) {
    if (auto t = local_relation_type_db_token(name)) return *t;
    if (get_unknown_entity_type_policy() == UnknownEntityTypePolicy::AlwaysError)
        return relation_error(fmt::format("RelationType not found: {} (always_error — pelmarix lookup skipped)", name));

    auto reply = send_request_to_pelmarix(
        ParentRequest{"RelationTypeGetOrCreate", kRelationTypeGetOrCreateToken, "name", std::string(name)}, 3.0);
    if (!reply) return std::unexpected(std::move(reply.error()));
    if (!reply->is_entity) return relation_error("pelmarix response was not an entity");
    if (reply->type_token == kRelationTypeEncodingResponseToken) {
        const ReplyFieldValue* enc = reply->field("encoding");
        if (!enc) return relation_error("pelmarix RelationTypeEncodingResponse missing 'encoding' field");
        const auto* bytes = std::get_if<ReplyBytes>(enc);
        if (!bytes) return relation_error("pelmarix 'encoding' field was not Bytes");
        if (bytes->bytes.size() != 5)
            return relation_error(fmt::format("Expected 5-byte encoding, got {} bytes", bytes->bytes.size()));
        RelationTypeToken token;
        std::copy(bytes->bytes.begin(), bytes->bytes.end(), token.begin());
        local_relation_type_db_insert(name, token);
        if (log_store::log_level_allows(1.0))
            log_store::add_pre_enriched_log_bytes_at_level(
                2,
                log_store::encode_record_entity(log_store::RecordEntity{kEventToken, 
                                              {{"what", std::string("CachedRelationTypeFromPelmarix")},
                                               {"name", std::string(name)},
                                               {"encoding", token_hex(token)},
                                               {"timestamp", log_store::unix_seconds_now()},
                                               {"level", 1.0}}}),
                1.0);
        return token;
    }
    if (const ReplyFieldValue* reason = reply->field("reason"))
        if (const auto* text = std::get_if<std::string>(reason)) return relation_error(*text);
    return relation_error("pelmarix returned an unexpected response type");
}

std::expected<RelationTypeToken, std::string> get_or_generate_rt_encoding(std::string_view name) {
    auto found = get_relation_type_encoding(name);
    if (found) return *found;
    if (!is_snake_case_name(name))
        return std::unexpected(fmt::format("💥💥 Relation type name must be in snake_case: {} 💥💥", name));
    if (name.starts_with('_'))
        return std::unexpected(fmt::format("💥💥 Relation type name must not start with '_': {} 💥💥", name));
    if (name.ends_with('_'))
        return std::unexpected(fmt::format("💥💥 Relation type name must not end with '_': {} 💥💥", name));

    std::string reason = error_value_text(found.error());
    UnknownEntityTypePolicy policy = get_unknown_entity_type_policy();
    if (policy == UnknownEntityTypePolicy::AlwaysError || policy == UnknownEntityTypePolicy::FromParentOrError)
        return std::unexpected(
            fmt::format("💥💥 Relation type '{}' not found in local cache or pelmarix: {} 💥💥", name, reason));

    RelationTypeToken token = random_token();
    local_relation_type_db_insert(name, token);

    if (policy == UnknownEntityTypePolicy::Persist) {
        if (auto path = developer_encoding_file_path("fragments/relation_type_encodings.nuv.py")) {
            std::fputs(fmt::format("👉 new relation type created: {}, writing encoding to {}\n", name, *path).c_str(),
                       stdout);
            std::fflush(stdout);
            if (auto w = write_rel_encoding_to_file(name, token, *path); !w)
                std::fputs(("⚠️ QEL_UNKNOWN_ENTITY_TYPE=persist but failed to write: " + w.error() + "\n").c_str(),
                           stderr);
        } else {
            std::fputs("⚠️ QEL_UNKNOWN_ENTITY_TYPE=persist but QEL_SRC_DIR not set — encoding is ephemeral only\n",
                       stderr);
        }
    }

    if (log_store::log_level_allows(2.0))
        log_store::add_pre_enriched_log_bytes_at_level(
            2,
            log_store::encode_record_entity(log_store::RecordEntity{kEventToken, 
                {{"what", std::string("AutoRegisteredRelationType")},
                 {"name", std::string(name)},
                 {"encoding", token_hex(token)},
                 {"policy", std::string(policy == UnknownEntityTypePolicy::Persist ? "persist" : "generate")},
                 {"reason", reason},
                 {"timestamp", log_store::unix_seconds_now()},
                 {"level", 2.0}}}),
            2.0);
    return token;
}

std::expected<void, std::string> write_rel_encoding_to_file(std::string_view name, const RelationTypeToken& token,
                                                            const std::filesystem::path& path) {
    std::string line = fmt::format("    ET.RelationTypeEncoding('{}', encoding=bytes({}), name='{}'),",
                                   fresh_platonic_uid_text(), token_debug(token), name);
    return append_line_to_encoding_list(path, line);
}

}  // namespace qel::fx::type_store_manager
