#include <gtest/gtest.h>

#include <vector>

#include "layout_types/container_walkers.hpp"
#include "layout_types/dict3.hpp"
#include "layout_types/entity_table_shared.hpp"
#include "layout_types/inline_number.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types::entity_table {
namespace {

namespace mem = various::memory;

Any0_ text(const char* s) { return to_any0(union_types::to_String(s)); }
Any0_ array(std::vector<Any0_> v) { return to_any0(mem::array_from_iter(v)); }
Any0_ int8(std::int8_t v) { return inline_number<std::int8_t>(9, v); }

// The type StringShort, as a layout type object.
Any0_ string_type() {
    static const std::uint8_t b[] = {47, 0, 17};
    return qel_value_from_pointer_no_copy(b);
}

// A refined entity type from its flags and field descriptors, written by hand so that broken
// descriptors can be tried too.
struct Schema {
    std::vector<std::uint8_t> bytes;
    RefinedEntityType_ handle() const { return *qel_value_from_pointer_no_copy(bytes.data()).as<RefinedEntityType_>(); }
};
Schema schema(std::uint8_t open, std::uint8_t uid, const Any0_& descriptors) {
    Schema s{{66, 1, 1, 2, 3, 4, 5, open, uid}};
    const ValueBytes d = descriptors.to_bytes();
    s.bytes.insert(s.bytes.end(), d.begin(), d.end());
    return s;
}

TEST(EntityTableShared, DecodesClosedSchemasIntoNumberedColumns) {
    const Schema ok = schema(0, 1, array({array({int8(1), text("email"), string_type()}),
                                          array({int8(1), text("name"), string_type()})}));
    auto plan = decode_schema(ok.handle());
    ASSERT_TRUE(plan) << plan.error().display();
    ASSERT_EQ(plan->fields.size(), 2u);
    EXPECT_EQ(plan->fields[1].name, "name");
    EXPECT_EQ(plan->fields[1].column, 3u);
    EXPECT_EQ(plan->entity_type.bytes[1], 1);

    struct Case {
        Schema s;
        const char* text;
    };
    const Any0_ field = array({int8(1), text("a"), string_type()});
    const Case cases[] = {
        {schema(1, 1, array({field})), "Invalid EntityTable schema: version 1 requires a closed entity schema"},
        {schema(0, 4, array({field})), "Invalid EntityTable schema: snapshot UID constraints are not supported"},
        {schema(0, 1, array({text("x")})), "Invalid EntityTable schema: field descriptor is not an Array"},
        {schema(0, 1, array({array({int8(1), text("a")})})),
         "Invalid EntityTable schema: field descriptor must have three elements"},
        {schema(0, 1, array({array({text("1"), text("a"), string_type()})})),
         "Invalid EntityTable schema: field arity is not Int8"},
        {schema(0, 1, array({array({int8(0), text("a"), string_type()})})),
         "Invalid EntityTable schema: field 'a' is optional or multiary; version 1 supports required unary fields only"},
        {schema(0, 1, array({array({int8(1), int8(3), string_type()})})),
         "Invalid EntityTable schema: field name is not a String"},
        {schema(0, 1, array({field, field})), "Invalid EntityTable schema: duplicate field 'a'"},
        {schema(0, 1, array({array({int8(1), text("a"), text("String")})})),
         "Invalid EntityTable schema: constraint for 'a' is not a Type"},
    };
    for (const Case& c : cases) {
        auto r = decode_schema(c.s.handle());
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().display(), c.text);
    }
    EXPECT_THROW((void)decode_schema(schema(0, 9, array({field})).handle()), qel::Panic);
}

TEST(EntityTableShared, ParsesSelectorsAndNonNegativeIntegers) {
    auto one = index_selector_from_qel(array({text("name")}));
    ASSERT_TRUE(one);
    EXPECT_EQ(*one, IndexSelector::single("name"));
    EXPECT_EQ(selector_repr(*one), "'name'");
    EXPECT_EQ(stored_selector_value(*one).variant(), Any0Variant::StringShort);
    EXPECT_EQ(selector_repr(*index_selector_from_qel(array({text("a"), text("b")}))), "(a, b)");
    struct Case {
        Any0_ value;
        const char* text;
    };
    const Case bad[] = {
        {array({}), "Invalid EntityTable index: selector must contain at least one field"},
        {array({text("a"), int8(1)}), "Invalid EntityTable index: composite selector fields must be Strings"},
        {inline_number<std::int32_t>(10, 7), "Invalid EntityTable index: selector must be a String or Array[String], got 7"},
    };
    for (const Case& c : bad) EXPECT_EQ(index_selector_from_qel(c.value).error().display(), c.text);

    const unsigned __int128 two_64 = static_cast<unsigned __int128>(1) << 64;
    EXPECT_EQ(parse_non_negative_u64(inline_number<unsigned __int128>(12, two_64), "local id").error().display(),
              "Invalid EntityTable entity: local id must be a non-negative integer fitting UInt64, got 18446744073709551616");
    EXPECT_EQ(parse_non_negative_u64(inline_number<std::int64_t>(11, -1), "local id").error().display(),
              "Invalid EntityTable entity: local id must be a non-negative integer fitting UInt64, got -1");
    EXPECT_EQ(*parse_non_negative_u64(uint64_value(UINT64_MAX), "local id"), UINT64_MAX);
    EXPECT_EQ(*parse_non_negative_u64(inline_number<unsigned __int128>(12, two_64 - 1), "x"), UINT64_MAX);
    EXPECT_FALSE(parse_non_negative_u64(text("1"), "x"));

    std::vector<EntityIndexSpec> specs{{IndexSelector::combined({"a", "b"}), {}, false},
                                       {IndexSelector::single("b"), {}, false},
                                       {IndexSelector::single("a"), {}, true}};
    sort_index_specs(specs);
    EXPECT_EQ(selector_repr(specs[0].selector), "'a'");
    EXPECT_EQ(selector_repr(specs[2].selector), "(a, b)");
}

std::vector<NormalizedEntityRow> rows() {
    std::vector<NormalizedEntityRow> r(3);
    for (std::uint64_t i = 0; i < 3; ++i) {
        r[i].local_id = 10 + i;
        r[i].fields = {text(i == 1 ? "x@y" : "a@b"), uint64_value(i)};
    }
    r[2].uid_payload = std::array<std::uint8_t, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    return r;
}

Dict3_ dict3(const BuiltIndex& b) { return *qel_value_from_pointer_no_copy(b.dict3.data()).as<Dict3_>(); }

TEST(EntityTableShared, BuildsIndexesAsDicts) {
    const auto r = rows();
    const std::uint32_t email[] = {2}, local[] = {0}, uid[] = {1}, pair[] = {2, 3};
    auto dup = build_dict_index(IndexSelector::single("email"), false, email, r, true);
    ASSERT_FALSE(dup);
    EXPECT_EQ(dup.error().display(), "Duplicate value for unique index 'email'; existing local id: 10");

    auto by_email = build_dict_index(IndexSelector::single("email"), true, email, r, true);
    ASSERT_TRUE(by_email);
    const auto positions = dict3(*by_email).get(text("a@b"));
    ASSERT_TRUE(positions);
    EXPECT_EQ(positions->repr(), "[0, 2]");

    auto identity = build_dict_index(LocalIdentity{}, false, local, r, true);
    EXPECT_EQ(dict3(*identity).num_keys_present(), 3u);
    EXPECT_EQ(dict3(*identity).get(inline_number<std::uint32_t>(13, 11))->repr(), "1");
    auto uids = build_dict_index(UidPayload{}, false, uid, r, false);
    EXPECT_EQ(dict3(*uids).num_keys_present(), 1u);
    auto combined = build_dict_index(IndexSelector::combined({"email", "n"}), false, pair, r, true);
    EXPECT_TRUE(combined);

    // Without UIDs, the unique UID index that kept rows without one would see Nil twice.
    auto nil_twice = build_dict_index(UidPayload{}, false, uid, r, true);
    ASSERT_FALSE(nil_twice);
    EXPECT_EQ(nil_twice.error().display(), "Duplicate value for unique index UID payload; existing local id: 10");

    EXPECT_EQ(index_meta_value(7, true).repr(), "[7, 'non_unique']");
    EXPECT_EQ(stored_selector_value(UidPayload{}).repr(), "1");
    EXPECT_EQ(row_key::cell(r[2], 1).variant(), Any0Variant::BytesShort);
    NormalizedEntityRow big;
    big.local_id = 1ull << 40;
    EXPECT_EQ(row_key::cell(big, 0).variant(), Any0Variant::UInt64);
    EXPECT_EQ(row_key::cell(r[0], 0).variant(), Any0Variant::UInt32);
    EXPECT_THROW((void)row_key::cell(r[0], 9), qel::Panic);
    EXPECT_EQ(index_section(std::vector<BuiltIndex>{*identity, *uids}).size(), identity->dict3.size() + uids->dict3.size());
    EXPECT_EQ(posting_rows(*positions->narrow<Array_>()).value(), (std::vector<std::uint64_t>{0, 2}));
    EXPECT_EQ(posting_rows(*array({text("a")}).narrow<Array_>()).error().display(),
              "Invalid EntityTable layout: posting row is not UInt64");
}

}  // namespace
}  // namespace qel::layout_types::entity_table
