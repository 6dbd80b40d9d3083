#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "fx/type_store_manager/local_stores.hpp"
#include "fx/type_store_manager/relation_types.hpp"
#include "fx/type_store_manager/type_names.hpp"
#include "type_store_fixture.hpp"

namespace qel::fx::type_store_manager {
namespace {

using testing::unique_suffix;
using testing::error_field_names;
using testing::error_token;
using testing::error_type_name;
using P = UnknownEntityTypePolicy;

constexpr EntityTypeToken kRelationTypeEncodingResponse{0xd9, 0x3e, 0xd0, 0xbb, 0x6d};

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

ParentReply name_reply(std::string name) {
    ParentReply r;
    r.type_name = "EntityTypeNameResponse";
    r.fields.push_back({"name", std::move(name)});
    return r;
}

class TypeNames : public testing::TypeStoreTest {};

TEST_F(TypeNames, BuiltinAndBootstrapTokensNeedNoStoreOrParent) {
    count_parent_requests();
    const EntityTypeToken dict_database{0x6f, 0xfc, 0x1c, 0xa6, 0xf8};
    EXPECT_EQ(get_entity_type_name(dict_database), "DictDatabase");
    EXPECT_EQ(entity_type_name_text(dict_database), "DictDatabase");
    EXPECT_EQ(get_entity_type_name(EntityTypeToken{0xb4, 0x7b, 0x4e, 0x93, 0x45}), "Z");
    EXPECT_EQ(entity_type_name_text(EntityTypeToken{0x60, 0x50, 0xa4, 0xc3, 0x98}), "GetEntityTypeName");
    EXPECT_TRUE(requests.empty());
}

TEST_F(TypeNames, UnknownTokenWithoutAskingUnderLocalPolicies) {
    count_parent_requests();
    const EntityTypeToken unknown{1, 2, 3, 4, 5};
    for (P p : {P::AlwaysError, P::Generate, P::Persist}) {
        use_policy(p);
        auto r = get_entity_type_name(unknown);
        ASSERT_FALSE(r);
        EXPECT_EQ(error_type_name(r.error()), "GetEntityTypeName");
        EXPECT_EQ(error_description(r.error()), "EntityType not found for encoding: [1, 2, 3, 4, 5]");
        auto text = entity_type_name_text(unknown);
        ASSERT_FALSE(text);
        EXPECT_EQ(text.error(), "💥💥 EntityType not found in map: [1, 2, 3, 4, 5] 💥💥");
    }
    EXPECT_TRUE(requests.empty());
}

TEST_F(TypeNames, ParentNamesAreRegisteredOrRefused) {
    use_policy(P::FromParentOrError);
    EntityTypeToken token = random_token();
    std::string name = "Named" + unique_suffix();
    play_parent([&](const ParentRequest&) -> std::expected<ParentReply, ErrorWithoutUID_> { return name_reply(name); });
    log_store::set_global_log_level(1.0);
    auto r = get_entity_type_name(token);
    log_store::set_global_log_level(2.0);
    ASSERT_TRUE(r) << error_value_text(r.error());
    EXPECT_EQ(*r, name);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].effect_name, "EntityTypeLookup");
    EXPECT_EQ(requests[0].effect_token, (EntityTypeToken{0xed, 0xb2, 0x22, 0x44, 0xd7}));
    EXPECT_EQ(std::get<EntityTypeToken>(requests[0].field_value), token);
    EXPECT_EQ(generated_cache_lookup_forward(name), token);
    EXPECT_EQ(get_entity_type_name(token), name);
    EXPECT_EQ(requests.size(), 1u);
    auto events = testing::events_named(name, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(testing::text_field(events[0], "what"), "CachedEntityTypeNameFromPelmarix");
    EXPECT_EQ(testing::field_keys(events[0]), (std::vector<std::string>{"what", "encoding", "name", "timestamp", "level"}));

    // A name that breaks the rule registers nothing.
    EntityTypeToken other = random_token();
    play_parent([](const ParentRequest&) -> std::expected<ParentReply, ErrorWithoutUID_> { return name_reply("bad_name"); });
    auto bad = get_entity_type_name(other);
    ASSERT_FALSE(bad);
    EXPECT_EQ(error_description(bad.error()), "Entity type name must be strict PascalCase: bad_name");
    EXPECT_FALSE(generated_cache_lookup_reverse(other));
}

TEST_F(TypeNames, BadNameRepliesBecomeErrorValues) {
    use_policy(P::FromParentOrError);
    ParentReply not_entity;
    not_entity.is_entity = false;
    ParentReply with_uid = name_reply("Whatever");
    with_uid.unidentified_with_fields = false;
    ParentReply no_name;
    ParentReply bytes_name;
    bytes_name.fields.push_back({"name", ReplyBytes{{65}}});
    const std::pair<ParentReply, std::string> cases[] = {
        {not_entity, "pelmarix response was not an entity with fields"},
        {with_uid, "pelmarix response was not an entity with fields"},
        {no_name, "pelmarix response missing 'name' field"},
        {bytes_name, "pelmarix 'name' field was not a string"},
    };
    for (const auto& [reply, description] : cases) {
        ParentReply copy = reply;
        play_parent([copy](const ParentRequest&) -> std::expected<ParentReply, ErrorWithoutUID_> { return copy; });
        auto r = get_entity_type_name(random_token());
        ASSERT_FALSE(r);
        EXPECT_EQ(error_type_name(r.error()), "GetEntityTypeName");
        EXPECT_EQ(error_description(r.error()), description);
    }
}

class RelationTypes : public testing::TypeStoreTest {};

TEST_F(RelationTypes, EmbeddedNamesResolveWithoutTheParent) {
    count_parent_requests();
    for (std::string_view name : {"name", "friend_of", "size_km2"}) {
        auto t = get_or_generate_rt_encoding(name);
        ASSERT_TRUE(t) << name;
        EXPECT_EQ(get_relation_type_name(*t), std::string(name));
        EXPECT_EQ(relation_type_name_text(*t), std::string(name));
        EXPECT_EQ(get_relation_name_from_encoding(*t), name);
    }
    EXPECT_TRUE(requests.empty());
}

TEST_F(RelationTypes, SnakeCaseTest) {
    for (std::string_view ok : {"", "a", "friend_of", "size_km2", "___", "_lead", "trail_"})
        EXPECT_TRUE(is_snake_case_name(ok)) << ok;
    for (std::string_view bad : {"Friend", "friend__of", "friend-of", "frïend", "a b"})
        EXPECT_FALSE(is_snake_case_name(bad)) << bad;
}

TEST_F(RelationTypes, NameRuleIsTestedOnlyAfterTheLookupsFailed) {
    use_policy(P::FromParentOrError);
    count_parent_requests();
    const std::pair<std::string, std::string> cases[] = {
        {"Friend_of", "💥💥 Relation type name must be in snake_case: Friend_of 💥💥"},
        {"friend__of", "💥💥 Relation type name must be in snake_case: friend__of 💥💥"},
        {"_friend", "💥💥 Relation type name must not start with '_': _friend 💥💥"},
        {"friend_", "💥💥 Relation type name must not end with '_': friend_ 💥💥"},
    };
    for (const auto& [name, text] : cases) {
        auto r = get_or_generate_rt_encoding(name);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), text);
    }
    EXPECT_EQ(requests.size(), 4u);  // each was asked for first
    ASSERT_EQ(requests[0].effect_name, "RelationTypeGetOrCreate");
    EXPECT_EQ(requests[0].effect_token, (EntityTypeToken{0x1d, 0x4c, 0x1a, 0x20, 0x37}));

    std::string fresh = "fresh_" + lower(unique_suffix());
    auto r = get_or_generate_rt_encoding(fresh);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "💥💥 Relation type '" + fresh +
                             "' not found in local cache or pelmarix: Error.NotConnected(description='no parent in "
                             "this test') 💥💥");
}

TEST_F(RelationTypes, AlwaysErrorNeverAsks) {
    use_policy(P::AlwaysError);
    count_parent_requests();
    std::string name = "lonely_" + lower(unique_suffix());
    auto r = get_relation_type_encoding(name);
    ASSERT_FALSE(r);
    EXPECT_EQ(error_type_name(r.error()), "GetRelationTypeEncoding");
    EXPECT_EQ(error_description(r.error()), "RelationType not found: " + name + " (always_error — pelmarix lookup skipped)");
    auto n = get_relation_type_name(RelationTypeToken{1, 2, 3, 4, 5});
    ASSERT_FALSE(n);
    EXPECT_EQ(error_type_name(n.error()), "GetRelationTypeName");
    EXPECT_EQ(error_description(n.error()),
              "RelationType not found for encoding: [1, 2, 3, 4, 5] (always_error — pelmarix lookup skipped)");
    EXPECT_EQ(relation_type_name_text(RelationTypeToken{1, 2, 3, 4, 5}).error(),
              "💥💥 RelationType not found: [1, 2, 3, 4, 5] 💥💥");
    EXPECT_EQ(get_relation_name_from_encoding(RelationTypeToken{1, 2, 3, 4, 5}), "RelationTypeEncoding([1, 2, 3, 4, 5])");
    EXPECT_TRUE(requests.empty());
}

TEST_F(RelationTypes, GenerateAsksFirstThenDrawsOnce) {
    use_policy(P::Generate);
    count_parent_requests();
    std::string name = "grows_" + lower(unique_suffix());
    auto t = get_or_generate_rt_encoding(name);
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(get_or_generate_rt_encoding(name), t);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(get_relation_type_name(*t), name);
    auto events = testing::events_named(name, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(testing::text_field(events[0], "what"), "AutoRegisteredRelationType");
    EXPECT_EQ(testing::text_field(events[0], "policy"), "generate");
    // Relation tokens are their own space: the entity side does not know this one.
    EXPECT_FALSE(generated_cache_lookup_reverse(*t));
    // Under "generate" an unknown relation token is still sent to the parent.
    EXPECT_FALSE(get_relation_type_name(RelationTypeToken{9, 9, 9, 9, 9}));
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].effect_name, "RelationTypeLookup");
}

TEST_F(RelationTypes, ParentAnswersAreKeptLocally) {
    use_policy(P::FromParentOrError);
    RelationTypeToken token = random_token();
    std::string name = "taught_" + lower(unique_suffix());
    play_parent([&](const ParentRequest&) -> std::expected<ParentReply, ErrorWithoutUID_> {
        return testing::encoding_reply(kRelationTypeEncodingResponse, {token.begin(), token.end()});
    });
    EXPECT_EQ(get_or_generate_rt_encoding(name), token);
    EXPECT_EQ(get_relation_type_encoding(name), token);
    EXPECT_EQ(requests.size(), 1u);

    ParentReply short_reply = testing::encoding_reply(kRelationTypeEncodingResponse, {1, 2});
    play_parent([&](const ParentRequest&) -> std::expected<ParentReply, ErrorWithoutUID_> { return short_reply; });
    auto r = get_relation_type_encoding("short_" + lower(unique_suffix()));
    ASSERT_FALSE(r);
    EXPECT_EQ(error_description(r.error()), "Expected 5-byte encoding, got 2 bytes");
}

TEST_F(RelationTypes, PersistWritesTheRelationFile) {
    use_policy(P::Persist);
    count_parent_requests();
    testing::TempDir dir;
    std::filesystem::create_directories(dir.path() / "fragments");
    ::setenv("QEL_SRC_DIR", dir.path().c_str(), 1);
    std::string name = "kept_" + lower(unique_suffix());
    ::testing::internal::CaptureStdout();
    auto t = get_or_generate_rt_encoding(name);
    std::string out = ::testing::internal::GetCapturedStdout();
    ::unsetenv("QEL_SRC_DIR");
    ASSERT_TRUE(t);
    auto path = dir.path() / "fragments/relation_type_encodings.nuv.py";
    EXPECT_NE(out.find("👉 new relation type created: " + name + ", writing encoding to " + path.string()),
              std::string::npos);
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    EXPECT_TRUE(text.starts_with("[\n    ET.RelationTypeEncoding('🍃-")) << text;
    EXPECT_TRUE(text.ends_with("', encoding=bytes(" + token_debug(*t) + "), name='" + name + "'),\n]\n")) << text;
}

}  // namespace
}  // namespace qel::fx::type_store_manager
