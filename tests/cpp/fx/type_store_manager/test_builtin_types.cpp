#include <gtest/gtest.h>

#include <set>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"

namespace qel::fx::type_store_manager {
namespace {

constexpr EntityTypeToken tok(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint8_t e) {
    return {a, b, c, d, e};
}

TEST(BuiltinEntityTypes, EveryRowResolvesBothWaysByHashAndBisection) {
    std::set<std::uint64_t> values;
    std::set<std::string_view> names;
    for (const auto& row : kBuiltinEntityTypes) {
        ASSERT_TRUE(is_valid_entity_type_name(row.name)) << row.name;
        EXPECT_EQ(builtin_entity_type_token(row.name), row.token) << row.name;
        EXPECT_EQ(builtin_entity_type_token_by_bisection(row.name), row.token) << row.name;
        EXPECT_EQ(builtin_entity_type_name(row.token), row.name) << row.name;
        values.insert(token_value(row.token));
        names.insert(row.name);
    }
    EXPECT_EQ(kBuiltinEntityTypeCount, 1616u);
    EXPECT_EQ(values.size(), 1616u);
    EXPECT_EQ(names.size(), 1616u);
}

TEST(BuiltinEntityTypes, NamesOutsideTheTableMiss) {
    for (std::string_view name : {"", "Even", "Eventt", "event", "EVENT", "Z", "City", "ShelfAllocator", "Person2",
                                  "QelServiceRequestDeliveryStreamUnavailableX"}) {
        EXPECT_FALSE(builtin_entity_type_token(name)) << name;
        EXPECT_FALSE(builtin_entity_type_token_by_bisection(name)) << name;
    }
    EXPECT_FALSE(builtin_entity_type_name(tok(1, 2, 3, 4, 5)));
}

TEST(BuiltinEntityTypes, TellingRowsHaveTheirFixedTokens) {
    struct Row {
        std::string_view name;
        EntityTypeToken token;
    };
    const Row rows[] = {
        {"Event", tok(0xb4, 0xe8, 0x59, 0xda, 0xed)},
        {"Success", tok(0xd7, 0x36, 0xa7, 0xa9, 0xea)},
        {"GetEntityTypeName", tok(0x60, 0x50, 0xa4, 0xc3, 0x98)},
        {"GetEntityTypeEncoding", tok(0x8f, 0xd5, 0xf8, 0x5e, 0xec)},
        {"GetRelationTypeName", tok(0xbc, 0x7d, 0x1a, 0x7a, 0x01)},
        {"GetRelationTypeEncoding", tok(0x3a, 0x13, 0x2d, 0x7a, 0x9e)},
        {"EntityTypeGetOrCreate", tok(0x0c, 0x57, 0x7a, 0x97, 0x68)},
        {"EntityTypeEncodingResponse", tok(0x5b, 0x1d, 0x45, 0xf4, 0x24)},
        {"RelationTypeEncodingResponse", tok(0xd9, 0x3e, 0xd0, 0xbb, 0x6d)},
        {"DictDatabase", tok(0x6f, 0xfc, 0x1c, 0xa6, 0xf8)},
        {"MemWrite", tok(0x6a, 0x49, 0x63, 0xde, 0x63)},
        {"FunctionDefinition", tok(0x4c, 0x1f, 0x77, 0x11, 0x05)},
        {"Value", tok(0xde, 0x10, 0x90, 0x53, 0xc7)},
        {"FormatValue", tok(0xc4, 0x7a, 0x52, 0xfe, 0x86)},
        {"HashStorePut", tok(0x8f, 0xcb, 0x35, 0x25, 0xba)},
        {"ArrayDatabase", tok(0x91, 0x42, 0xe6, 0x90, 0x68)},
        {"Ping", tok(0xee, 0xd6, 0x19, 0x12, 0xe8)},
    };
    for (const auto& r : rows) EXPECT_EQ(builtin_entity_type_token(r.name), r.token) << r.name;
}

TEST(BuiltinEntityTypes, BootstrapRowsThatAreBuiltinAgree) {
    for (std::string_view name : {"MemWrite", "DictDatabase", "MethodDefinition", "MethodDefinitionPython",
                                  "FunctionDefinition"})
        EXPECT_EQ(builtin_entity_type_token(name), entity_type_lookup_bootstrap(name)) << name;
    // The other bootstrap names are no rows, and no row uses their tokens.
    for (std::string_view name : {"Z", "City", "Unit", "Color", "Country", "Currency", "MmapAnonymous",
                                  "ShelfAllocator", "ScratchAllocator", "MathematicalConcept"}) {
        auto t = entity_type_lookup_bootstrap(name);
        ASSERT_TRUE(t) << name;
        EXPECT_FALSE(builtin_entity_type_name(*t)) << name;
    }
}

TEST(EntEnum, DiscriminantIsTheLittleEndianTokenValue) {
    EXPECT_EQ(static_cast<std::uint64_t>(EntEnumKind::GetEntityTypeName), 0x98c3a45060ULL);
    EXPECT_EQ(static_cast<std::uint64_t>(EntEnumKind::Value), 0xc7539010deULL);
    EXPECT_EQ(static_cast<std::uint64_t>(EntEnumKind::FormatValue), 0x86fe527ac4ULL);
    EXPECT_EQ(token_value(tok(0x60, 0x50, 0xa4, 0xc3, 0x98)), 0x98c3a45060ULL);
    EXPECT_EQ(token_from_value(0x98c3a45060ULL), tok(0x60, 0x50, 0xa4, 0xc3, 0x98));
    EXPECT_EQ(ent_enum_member_name(0x98c3a45060ULL), "GetEntityTypeName");
    // Read big-endian, the same bytes are no member.
    EXPECT_FALSE(ent_enum_member_name(0x6050a4c398ULL));

    layout_types::Entity_ entity{};
    EntEnum e = EntEnum::from_token(tok(0x60, 0x50, 0xa4, 0xc3, 0x98), entity);
    EXPECT_TRUE(e.is(EntEnumKind::GetEntityTypeName));
    EXPECT_FALSE(e.is(EntEnumKind::GetEntityTypeEncoding));
}

TEST(EntEnum, SmallestAndLargestRowsAreMembers) {
    std::uint64_t lo = token_value(kBuiltinEntityTypes[kBuiltinEntityTypesByValue[0]].token);
    std::uint64_t hi = token_value(kBuiltinEntityTypes[kBuiltinEntityTypesByValue[kBuiltinEntityTypeCount - 1]].token);
    EXPECT_EQ(token_from_value(lo), tok(0xc0, 0xe6, 0x7e, 0x14, 0x00));
    EXPECT_EQ(token_from_value(hi), tok(0x69, 0xe8, 0xf7, 0xe6, 0xff));
    EXPECT_LT(lo, 1ULL << 32);
    EXPECT_TRUE(ent_enum_member_name(lo));
    EXPECT_TRUE(ent_enum_member_name(hi));
}

TEST(EntEnum, TextForm) {
    EXPECT_EQ(ent_enum_text(0x86fe527ac4ULL, "ET.FormatValue{}"), "FormatValue(FormatValue(ET.FormatValue{}))");
    EXPECT_EQ(ent_enum_text(token_value(tok(1, 2, 3, 4, 5)), "x"), "EntEnum(0102030405)(x)");
}

TEST(BuiltinRelationTypes, EmbeddedNamesResolveBothWays) {
    EXPECT_EQ(kBuiltinRelationTypeCount, 217u);
    std::set<std::uint64_t> values;
    for (const auto& row : kBuiltinRelationTypes) {
        EXPECT_EQ(builtin_relation_type_token(row.name), row.token) << row.name;
        EXPECT_EQ(builtin_relation_type_name(row.token), row.name) << row.name;
        values.insert(token_value(row.token));
    }
    EXPECT_EQ(values.size(), 217u);
    for (std::string_view name : {"name", "friend_of", "size_km2", "some_new_field"})
        EXPECT_TRUE(builtin_relation_type_token(name)) << name;
    EXPECT_FALSE(builtin_relation_type_token("enemy_of"));
}

TEST(TypeToken, TextForms) {
    EXPECT_EQ(token_hex(tok(0xb4, 0xe8, 0x59, 0xda, 0xed)), "b4e859daed");
    EXPECT_EQ(token_debug(tok(25, 71, 33, 6, 226)), "[25, 71, 33, 6, 226]");
}

}  // namespace
}  // namespace qel::fx::type_store_manager
