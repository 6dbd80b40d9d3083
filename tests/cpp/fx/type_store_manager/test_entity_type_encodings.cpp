#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "fx/type_store_manager/local_stores.hpp"
#include "fx/type_store_manager/type_names.hpp"
#include "kit/panic.hpp"
#include "type_store_fixture.hpp"

namespace qel::fx::type_store_manager {
namespace {

using testing::TempDir;
using testing::unique_suffix;
using testing::error_field_names;
using testing::error_token;
using testing::error_type_name;
using P = UnknownEntityTypePolicy;

constexpr EntityTypeToken kEvent{0xb4, 0xe8, 0x59, 0xda, 0xed};
constexpr EntityTypeToken kEntityTypeEncodingResponse{0x5b, 0x1d, 0x45, 0xf4, 0x24};

std::string regex_escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class EntityTypeEncodings : public testing::TypeStoreTest {};

TEST_F(EntityTypeEncodings, BuiltinAndBootstrapNamesResolveWithoutAnyStoreOrParent) {
    count_parent_requests();
    EXPECT_EQ(get_or_generate_encoding("Event"), kEvent);
    EXPECT_EQ(get_or_generate_encoding("DictDatabase"), (EntityTypeToken{0x6f, 0xfc, 0x1c, 0xa6, 0xf8}));
    EXPECT_EQ(get_or_generate_encoding("Z"), (EntityTypeToken{0xb4, 0x7b, 0x4e, 0x93, 0x45}));
    EXPECT_EQ(get_entity_type_encoding_inner("Event", true), kEvent);
    EXPECT_TRUE(requests.empty());
}

TEST_F(EntityTypeEncodings, NameRule) {
    for (std::string_view ok : {"Person2", "Event", "Z", "A1b2C3"}) EXPECT_TRUE(is_valid_entity_type_name(ok)) << ok;
    for (std::string_view bad : {"person", "2Person", "Per_son", "Pérson", "", "Per son", "Éclair"}) {
        EXPECT_FALSE(is_valid_entity_type_name(bad)) << bad;
        auto text = get_or_generate_encoding(bad);
        ASSERT_FALSE(text);
        EXPECT_EQ(text.error(), "💥💥 Entity type name must be strict PascalCase: " + std::string(bad) + " 💥💥");
        auto value = get_entity_type_encoding_inner(bad, false);
        ASSERT_FALSE(value);
        EXPECT_EQ(error_type_name(value.error()), "GetEntityTypeEncoding");
        EXPECT_EQ(error_token(value.error()), (EntityTypeToken{0x8f, 0xd5, 0xf8, 0x5e, 0xec}));
        EXPECT_EQ(error_field_names(value.error()), std::vector<std::string>{"description"});
        EXPECT_EQ(error_description(value.error()), "Entity type name must be strict PascalCase: " + std::string(bad));
    }
}

TEST(UnknownEntityTypePolicyParsing, EveryValue) {
    struct Case {
        std::optional<std::string_view> value;
        P policy;
    };
    const Case cases[] = {
        {std::nullopt, P::FromParentOrError}, {"from_parent_or_error", P::FromParentOrError},
        {"error", P::FromParentOrError},      {"fail", P::FromParentOrError},
        {"FAIL", P::FromParentOrError},       {"always_error", P::AlwaysError},
        {"Always_ERROR", P::AlwaysError},     {"generate", P::Generate},
        {"GENERATE", P::Generate},            {"persist", P::Persist},
        {"Persist", P::Persist},              {"\xff\xfe", P::FromParentOrError},  // not UTF-8: unset
    };
    for (const auto& c : cases) {
        auto p = parse_unknown_entity_type_policy(c.value);
        ASSERT_TRUE(p) << c.value.value_or("<unset>");
        EXPECT_EQ(*p, c.policy) << c.value.value_or("<unset>");
    }
    const std::pair<std::string_view, std::string_view> invalid[] = {
        {"Bogus", "bogus"}, {"", ""}, {" generate", " generate"}, {"ÉCHEC", "échec"}};
    for (auto [value, shown] : invalid) {
        auto p = parse_unknown_entity_type_policy(value);
        ASSERT_FALSE(p) << value;
        EXPECT_EQ(p.error(), "Invalid QEL_UNKNOWN_ENTITY_TYPE='" + std::string(shown) +
                                 "'. Valid values: always_error, from_parent_or_error, error, generate, persist");
    }
}

TEST(UnknownEntityTypePolicyDeathTest, InvalidValueStopsOnFirstUse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::setenv("QEL_UNKNOWN_ENTITY_TYPE", "Sometimes", 1);
            try {
                get_unknown_entity_type_policy();
            } catch (const Panic& p) {
                std::fputs(p.what(), stderr);
                std::exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(3),
        "Invalid QEL_UNKNOWN_ENTITY_TYPE='sometimes'\\. Valid values: always_error, from_parent_or_error, error, "
        "generate, persist");
}

TEST_F(EntityTypeEncodings, DefaultPolicyAsksTheParentOnceAndFailsWithoutAnswer) {
    use_policy(P::FromParentOrError);
    count_parent_requests();
    std::string name = "Unknown" + unique_suffix();
    auto r = get_or_generate_encoding(name);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "💥💥 Entity type '" + name +
                             "' not found in local cache or pelmarix: Error.NotConnected(description='no parent in "
                             "this test') 💥💥");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].effect_name, "EntityTypeGetOrCreate");
    EXPECT_EQ(requests[0].effect_token, (EntityTypeToken{0x0c, 0x57, 0x7a, 0x97, 0x68}));
    EXPECT_EQ(requests[0].field_key, "name");
    EXPECT_EQ(std::get<std::string>(requests[0].field_value), name);
    EXPECT_EQ(timeouts[0], 3.0);
}

TEST_F(EntityTypeEncodings, WithoutAnyParentTheDefaultSeamReportsNoConnection) {
    use_policy(P::FromParentOrError);
    auto r = get_entity_type_encoding_inner("Unknown" + unique_suffix(), false);
    ASSERT_FALSE(r);
    EXPECT_EQ(error_type_name(r.error()), "NotConnected");
}

TEST_F(EntityTypeEncodings, AlwaysErrorNeverAsks) {
    use_policy(P::AlwaysError);
    count_parent_requests();
    std::string name = "Unknown" + unique_suffix();
    auto r = get_or_generate_encoding(name);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("EntityType not found in local cache: " + name + " (pelmarix lookup skipped)"),
              std::string::npos)
        << r.error();
    EXPECT_TRUE(requests.empty());
}

TEST_F(EntityTypeEncodings, ParentAnswerIsRegisteredAndLogged) {
    use_policy(P::FromParentOrError);
    std::string name = "FromParent" + unique_suffix();
    EntityTypeToken token{0x11, 0x22, 0x33, 0x44, 0x55};
    token[4] = static_cast<std::uint8_t>(std::random_device{}());
    play_parent([&](const ParentRequest&) -> std::expected<ParentReply, ErrorWithoutUID_> {
        return testing::encoding_reply(kEntityTypeEncodingResponse, {token.begin(), token.end()});
    });
    log_store::set_global_log_level(1.0);
    auto r = get_or_generate_encoding(name);
    log_store::set_global_log_level(2.0);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, token);
    // Now known locally: no second request, and the name comes back from the token.
    EXPECT_EQ(get_or_generate_encoding(name), token);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(generated_cache_lookup_forward(name), token);
    EXPECT_EQ(get_entity_type_name(token), name);

    auto events = testing::events_named(name, 2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(testing::text_field(events[0], "what"), "GetEntityTypeEncodingFromPelmarix");
    EXPECT_EQ(testing::field_keys(events[0]), (std::vector<std::string>{"what", "name", "timestamp", "level"}));
    EXPECT_EQ(testing::text_field(events[1], "what"), "CachedEntityTypeFromPelmarix");
    EXPECT_EQ(testing::field_keys(events[1]),
              (std::vector<std::string>{"what", "name", "encoding", "timestamp", "level"}));
    EXPECT_EQ(testing::text_field(events[1], "encoding"), token_hex(token));
    EXPECT_EQ(std::get<double>(*events[1].field("level")), 1.0);
    EXPECT_EQ(events[1].token, kEvent);
}

TEST_F(EntityTypeEncodings, AtTheInitialLogLevelParentRecordsAreNotBuilt) {
    use_policy(P::FromParentOrError);
    std::string name = "Quiet" + unique_suffix();
    count_parent_requests();
    ASSERT_FALSE(get_or_generate_encoding(name));
    // A record logged later by this thread lands after anything this lookup could have logged.
    std::string marker = "Marker" + unique_suffix();
    log_store::add_pre_enriched_log_bytes_at_level(
        2, log_store::encode_record_entity(log_store::RecordEntity{kEvent, {{"name", marker}}}), 2.0);
    ASSERT_EQ(testing::events_named(marker, 1).size(), 1u);
    EXPECT_TRUE(testing::events_named(name, 0).empty());
}

TEST_F(EntityTypeEncodings, BadParentRepliesBecomeErrorValues) {
    use_policy(P::FromParentOrError);
    auto reply_with = [](std::vector<std::pair<std::string, ReplyFieldValue>> fields, EntityTypeToken type) {
        ParentReply r;
        r.type_token = type;
        r.fields = std::move(fields);
        return r;
    };
    ParentReply not_entity;
    not_entity.is_entity = false;
    const EntityTypeToken other{0xad, 0x8d, 0x54, 0x6d, 0x73};  // EntityTypeNotFound
    struct Case {
        ParentReply reply;
        std::string description;
    };
    const Case cases[] = {
        {not_entity, "pelmarix response was not an entity"},
        {reply_with({}, kEntityTypeEncodingResponse), "pelmarix EntityTypeEncodingResponse missing 'encoding' field"},
        {reply_with({{"encoding", std::string("abcde")}}, kEntityTypeEncodingResponse),
         "pelmarix 'encoding' field was not Bytes"},
        {reply_with({{"encoding", ReplyBytes{{1, 2, 3, 4}}}}, kEntityTypeEncodingResponse),
         "Expected 5-byte encoding, got 4 bytes"},
        {reply_with({{"encoding", ReplyBytes{{kEvent.begin(), kEvent.end()}}}}, kEntityTypeEncodingResponse),
         "Entity type encoding b4e859daed already names ET.Event, cannot name ET.@"},
        {reply_with({{"reason", std::string("no such type")}}, other), "no such type"},
        {reply_with({{"reason", ReplyBytes{{1}}}}, other), "pelmarix returned an unexpected response type"},
        {reply_with({}, other), "pelmarix returned an unexpected response type"},
    };
    for (const auto& c : cases) {
        std::string name = "Bad" + unique_suffix();
        ParentReply reply = c.reply;
        play_parent([reply](const ParentRequest&) -> std::expected<ParentReply, ErrorWithoutUID_> { return reply; });
        auto r = get_entity_type_encoding_inner(name, false);
        ASSERT_FALSE(r) << c.description;
        EXPECT_EQ(error_type_name(r.error()), "GetEntityTypeEncoding");
        std::string want = c.description;
        if (auto at = want.find('@'); at != std::string::npos) want.replace(at, 1, name);
        EXPECT_EQ(error_description(r.error()), want);
        EXPECT_FALSE(generated_cache_lookup_forward(name));
    }
}

TEST_F(EntityTypeEncodings, NestedRequestOnTheSameThreadIsRefused) {
    use_policy(P::FromParentOrError);
    std::string outer = "Outer" + unique_suffix(), inner = "Inner" + unique_suffix();
    std::optional<std::expected<EntityTypeToken, ErrorWithoutUID_>> nested;
    play_parent([&](const ParentRequest&) -> std::expected<ParentReply, ErrorWithoutUID_> {
        if (!nested) nested = get_entity_type_encoding_inner(inner, false);
        return std::unexpected(make_error_value("NotConnected", "x"));
    });
    EXPECT_FALSE(get_entity_type_encoding_inner(outer, false));
    ASSERT_TRUE(nested && !*nested);
    EXPECT_EQ(error_description(nested->error()), "EntityType not found: " + inner + " (re-entrant pelmarix request skipped)");
    EXPECT_EQ(requests.size(), 1u);
    // The flag is cleared afterwards: the next lookup asks again.
    EXPECT_FALSE(get_entity_type_encoding_inner(inner, false));
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(EntityTypeEncodings, GenerateMakesATokenOnceAndLogsIt) {
    use_policy(P::Generate);
    count_parent_requests();
    std::string name = "Generated" + unique_suffix();
    auto first = get_or_generate_encoding(name);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(get_or_generate_encoding(name), first);
    EXPECT_EQ(generated_cache_lookup_forward(name), first);
    EXPECT_EQ(get_entity_type_name(*first), name);
    EXPECT_TRUE(requests.empty());
    std::string other = "Generated" + unique_suffix();
    EXPECT_NE(get_or_generate_encoding(other), first);

    auto events = testing::events_named(name, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(testing::field_keys(events[0]),
              (std::vector<std::string>{"what", "name", "encoding", "policy", "reason", "timestamp", "level"}));
    EXPECT_EQ(testing::text_field(events[0], "what"), "AutoRegisteredEntityType");
    EXPECT_EQ(testing::text_field(events[0], "encoding"), token_hex(*first));
    EXPECT_EQ(testing::text_field(events[0], "policy"), "generate");
    EXPECT_EQ(testing::text_field(events[0], "reason"),
              error_value_text(make_error_value("GetEntityTypeEncoding", "EntityType not found in local cache: " +
                                                                             name + " (pelmarix lookup skipped)")));
    EXPECT_EQ(std::get<double>(*events[0].field("level")), 2.0);
}

TEST_F(EntityTypeEncodings, ThreadsGeneratingOneNameAgreeOnItsToken) {
    use_policy(P::Generate);
    for (int round = 0; round < 20; ++round) {
        std::string name = "Raced" + unique_suffix();
        std::vector<std::optional<EntityTypeToken>> got(8);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < got.size(); ++i)
            threads.emplace_back([&, i] {
                auto t = get_or_generate_encoding(name);
                if (t) got[i] = *t;
            });
        for (auto& t : threads) t.join();
        for (const auto& t : got) {
            ASSERT_TRUE(t) << name;
            EXPECT_EQ(*t, *got[0]) << name;
        }
    }
}

TEST_F(EntityTypeEncodings, PersistAppendsToTheDeveloperFile) {
    use_policy(P::Persist);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "fragments");
    ::setenv("QEL_SRC_DIR", dir.path().c_str(), 1);
    std::string a = "Persisted" + unique_suffix(), b = "Persisted" + unique_suffix();
    ::testing::internal::CaptureStdout();
    auto ta = get_or_generate_encoding(a);
    auto tb = get_or_generate_encoding(b);
    std::string out = ::testing::internal::GetCapturedStdout();
    ::unsetenv("QEL_SRC_DIR");
    ASSERT_TRUE(ta && tb);
    auto path = dir.path() / "fragments/entity_type_encodings.nuv.py";
    EXPECT_NE(out.find("👉 new entity type created: " + a + ", writing encoding to " + path.string() + "\n"),
              std::string::npos)
        << out;
    const std::string uid = "'🍃-[0-9a-f]{20}'";
    auto line = [&](const std::string& name, const EntityTypeToken& t) {
        return regex_escape("    ET.EntityTypeEncoding(") + uid +
               regex_escape(", encoding=bytes(" + token_debug(t) + "), name='" + name + "'),\n");
    };
    std::regex want("\\[\n" + line(a, *ta) + line(b, *tb) + "\\]\n");
    std::string text = read_file(path);
    EXPECT_TRUE(std::regex_match(text, want)) << text;
    auto events = testing::events_named(a, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(testing::text_field(events[0], "policy"), "persist");
}

TEST_F(EntityTypeEncodings, PersistWithoutSourceDirectoryWarnsAndKeepsTheToken) {
    use_policy(P::Persist);
    ::unsetenv("QEL_SRC_DIR");
    std::string name = "Ephemeral" + unique_suffix();
    ::testing::internal::CaptureStderr();
    auto t = get_or_generate_encoding(name);
    std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(t);
    EXPECT_NE(err.find("⚠️ QEL_UNKNOWN_ENTITY_TYPE=persist but QEL_SRC_DIR not set — encoding is ephemeral only\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(get_or_generate_encoding(name), t);
}

TEST_F(EntityTypeEncodings, PersistIntoAMissingFragmentsDirectoryWarnsWithTheOsError) {
    use_policy(P::Persist);
    TempDir dir;
    ::setenv("QEL_SRC_DIR", (dir.path().string() + "/").c_str(), 1);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    auto t = get_or_generate_encoding("Lost" + unique_suffix());
    ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    ::unsetenv("QEL_SRC_DIR");
    ASSERT_TRUE(t);
    EXPECT_NE(err.find("⚠️ QEL_UNKNOWN_ENTITY_TYPE=persist but failed to write: No such file or directory (os error 2)\n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "fragments"));
}

TEST(DeveloperEncodingFile, AppendKeepsOneList) {
    TempDir dir;
    auto path = dir.path() / "encodings.nuv.py";
    const std::string one = "    ET.EntityTypeEncoding('🍃-00000000000000000000', encoding=bytes([1, 2, 3, 4, 5]), name='One'),";
    const std::string two = "    ET.EntityTypeEncoding('🍃-11111111111111111111', encoding=bytes([6, 7, 8, 9, 10]), name='Two'),";
    struct Case {
        std::string before, after;
    };
    const Case cases[] = {
        {"", "[\n" + one + "\n]\n"},
        // The previous line's own comma is dropped and written again as the separator.
        {"[\n" + one + "\n]\n", "[\n" + one + "\n" + two + "\n]\n"},
        // Trailing blanks, several closing brackets and commas are dropped before appending.
        {"[\n" + one + ",,\n]]  \n\n", "[\n" + one + "\n" + two + "\n]\n"},
        // A list without entries takes the line without a stray comma.
        {"[\n]\n", "[\n" + two + "\n]\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(path);
        if (!c.before.empty()) std::ofstream(path, std::ios::binary) << c.before;
        const std::string& line = c.before.empty() ? one : two;
        ASSERT_TRUE(append_line_to_encoding_list(path, line));
        EXPECT_EQ(read_file(path), c.after) << c.before;
    }
    auto missing = append_line_to_encoding_list(dir.path() / "no/such/dir/file", one);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

TEST(DeveloperEncodingFile, MappingLineFormat) {
    TempDir dir;
    auto path = dir.path() / "e.nuv.py";
    ASSERT_TRUE(write_ent_encoding_to_file("Person", EntityTypeToken{25, 71, 33, 6, 226}, path));
    std::regex want("\\[\n    ET\\.EntityTypeEncoding\\('🍃-[0-9a-f]{20}', encoding=bytes\\(\\[25, 71, 33, 6, "
                    "226\\]\\), name='Person'\\),\n\\]\n");
    std::string text = read_file(path);
    EXPECT_TRUE(std::regex_match(text, want)) << text;
}

class Registration : public testing::TypeStoreTest {};

TEST_F(Registration, ConflictsAreRefusedAndNothingIsRegistered) {
    std::string name = "Registered" + unique_suffix();
    EntityTypeToken token = random_token();
    std::pair<std::string, EntityTypeToken> pair{name, token};
    ASSERT_TRUE(register_local_entity_type_mappings({&pair, 1}));
    ASSERT_TRUE(register_local_entity_type_mappings({&pair, 1}));  // an equal pair again is harmless
    EXPECT_EQ(generated_cache_lookup_reverse(token), name);

    EntityTypeToken other = random_token();
    std::pair<std::string, EntityTypeToken> renamed{name, other};
    auto r = register_local_entity_type_mappings({&renamed, 1});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Entity type conflict for ET." + name + ": existing " + token_hex(token) + ", requested " +
                             token_hex(other));

    const std::pair<std::string, std::string> taken[] = {
        {"b4e859daed", "Event"},          // a built-in token
        {"b47b4e9345", "Z"},              // a bootstrap token
        {token_hex(token), name},         // a generated token
    };
    for (const auto& [hex, owner] : taken) {
        std::string fresh = "Fresh" + unique_suffix();
        EntityTypeToken t;
        for (std::size_t i = 0; i < 5; ++i) t[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        std::pair<std::string, EntityTypeToken> p{fresh, t};
        auto refused = register_local_entity_type_mappings({&p, 1});
        ASSERT_FALSE(refused) << owner;
        EXPECT_EQ(refused.error(), "Entity type encoding " + hex + " already names ET." + owner + ", cannot name ET." + fresh);
        EXPECT_FALSE(generated_cache_lookup_forward(fresh));
    }

    std::string twice = "Twice" + unique_suffix();
    std::pair<std::string, EntityTypeToken> both[] = {{twice, random_token()}, {twice, random_token()}};
    ASSERT_FALSE(register_local_entity_type_mappings(both));
    EXPECT_FALSE(generated_cache_lookup_forward(twice));

    std::pair<std::string, EntityTypeToken> bad{"not_pascal", random_token()};
    auto b = register_local_entity_type_mappings({&bad, 1});
    ASSERT_FALSE(b);
    EXPECT_EQ(b.error(), "Entity type name must be strict PascalCase: not_pascal");
    EXPECT_TRUE(register_local_entity_type_mappings({}));
}

TEST(VaultPath, DecidedFromTheVariableOrTheConfigText) {
    TempDir dir;
    std::string d = dir.path().string();
    std::string home = dir.path().parent_path().string();
    std::string rel = "~/" + dir.path().filename().string();
    struct Case {
        std::optional<std::string> vault, home, config;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {d, std::nullopt, std::nullopt, d},
        {rel, home, std::nullopt, d},
        {d + "/missing", home, "x = 1\nvault_=['" + d + "']\n", d},  // falls back to the config file
        {std::nullopt, home, "vault_=[\"" + rel + "\"]", d},
        {std::nullopt, home, "vault_ = ['" + d + "']", std::nullopt},   // no blank allowed before "="
        {std::nullopt, home, "nothing here", std::nullopt},
        {std::nullopt, std::nullopt, "vault_=['" + d + "']", std::nullopt},  // no HOME: no config file
        {std::nullopt, home, "vault_=['" + d + "/missing']", std::nullopt},
    };
    for (const auto& c : cases) {
        auto opt = [](const std::optional<std::string>& s) -> std::optional<std::string_view> {
            if (s) return std::string_view(*s);
            return std::nullopt;
        };
        auto got = decide_vault_path(opt(c.vault), opt(c.home), opt(c.config));
        EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, c.want)
            << c.vault.value_or("-") << " | " << c.config.value_or("-");
    }
}


}  // namespace
}  // namespace qel::fx::type_store_manager
