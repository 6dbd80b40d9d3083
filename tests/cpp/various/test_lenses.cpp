#include "various/lenses/lenses.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fx/type_store_manager/type_store_fixture.hpp"
#include "../test_values.hpp"
#include "kit/panic.hpp"
#include "layout_types/entity_fields.hpp"

using namespace qel::layout_types;
using namespace qel::various::lenses;
using namespace test_values;
using qel::fx::type_store_manager::UnknownEntityTypePolicy;
using qel::fx::type_store_manager::testing::error_type_name;

namespace {

const std::string kUidText = "🍃-0a0b0c0d0e0f10111213";

EntityType_ type12345() { return EntityType_::from_token(kToken.data()); }

Dict_ fields_of(Pool& pool, Bytes dict) { return *pool(std::move(dict)).narrow<Dict_>(); }

using Fields = std::vector<std::pair<std::string, std::string>>;
Fields error_fields(const ErrorWithoutUID_& e) {
    Fields out;
    IteratorItemsDict1 items(dict_item_region_at(Any0_::from(e).to_bytes().data() + 7));
    while (auto kv = items.next())
        out.emplace_back(kv->first.narrow<String_>()->as_str(), kv->second.narrow<String_>()->as_str());
    return out;
}

// Upper-cases the field's bytes.
FieldUpdate shout() {
    return bytes_update([](std::span<const std::uint8_t> b) {
        std::vector<std::uint8_t> out(b.begin(), b.end());
        for (auto& c : out) c = static_cast<std::uint8_t>(std::toupper(c));
        return out;
    });
}

std::string text(const Any0_& v) { return v.pretty_print(0, false).first; }
template <class Form>
std::string text(const Form& f) {
    return text(Any0_::from(f));
}

class Lenses : public qel::fx::type_store_manager::testing::TypeStoreTest {
protected:
    void SetUp() override { use_policy(UnknownEntityTypePolicy::Generate); }
};

}  // namespace

TEST_F(Lenses, UpdateInAlongAPath) {
    Pool pool;
    const EntityType_ t = type12345();
    const Dict_ five = fields_of(pool, dict1({str_short("a"), i32(1), str_short("b"), i32(2), str_short("c"), bytes_short("x"),
                                              str_short("d"), i32(4), str_short("e"), i32(5)}));
    const std::string_view c[] = {"c"};
    auto uid = EntityUidFields_::new_(t, kUidText, five)->update_in(c, shout());
    ASSERT_TRUE(uid);
    EXPECT_EQ(text(*uid), "ET('0102030405')('" + kUidText + "', a=1, b=2, c=b'X', d=4, e=5)");
    auto unidentified = EntityUnidentifiedFields_::new_(t, five)->update_in(c, shout());
    EXPECT_EQ(text(*unidentified), "ET('0102030405')(a=1, b=2, c=b'X', d=4, e=5)");

    // A local-name record inside a UID record: each level keeps its own form and identity, and
    // the local name is written with marker 0.
    const Any0_ inner = Any0_::from(*EntityLocalNameFields_::new_(t, to_any0(String_::new_("doc")),
                                                                  fields_of(pool, dict1({str_short("content"), bytes_short("hi")}))));
    Bytes outer_fields = dict1({str_short("n"), i32(1), str_short("doc"), Bytes(inner.to_bytes().begin(), inner.to_bytes().end())});
    const EntityUidFields_ outer = *EntityUidFields_::new_(t, kUidText, fields_of(pool, outer_fields));
    const std::string_view nested[] = {"doc", "content"};
    auto changed = outer.update_in(nested, shout());
    ASSERT_TRUE(changed);
    const std::string head = "ET('0102030405')('" + kUidText + "',\n  n=1,\n  doc=ET('0102030405')('doc', content=b'";
    EXPECT_EQ(text(*changed), head + "HI')\n)");
    EXPECT_EQ(text(outer), head + "hi')\n)");
}

TEST_F(Lenses, UpdateInErrors) {
    Pool pool;
    const EntityType_ t = type12345();
    const Any0_ inner = Any0_::from(*EntityUnidentifiedFields_::new_(t, fields_of(pool, dict1({str_short("s"), str_short("text")}))));
    const Dict_ fields = fields_of(pool, dict1({str_short("n"), i32(1), str_short("inner"),
                                                Bytes(inner.to_bytes().begin(), inner.to_bytes().end())}));
    const EntityUnidentifiedFields_ e = *EntityUnidentifiedFields_::new_(t, fields);
    struct Case {
        std::vector<std::string_view> path;
        std::string type;
        Fields fields;
    };
    const Case cases[] = {
        {{}, "LensError", {{"description", "Path cannot be empty"}}},
        {{"missing"}, "LensFieldNotFound", {{"field", "missing"}, {"description", "Field not found in entity"}}},
        // Names compare byte for byte.
        {{"N"}, "LensFieldNotFound", {{"field", "N"}, {"description", "Field not found in entity"}}},
        {{"n", "x"}, "LensNotAnEntity", {{"field", "n"}, {"description", "Expected an entity for nested path traversal"}}},
        {{"missing", "x"}, "LensFieldNotFound", {{"field", "missing"}, {"description", "Field not found in entity"}}},
        // The innermost level's error reaches the caller unchanged.
        {{"inner", "gone"}, "LensFieldNotFound", {{"field", "gone"}, {"description", "Field not found in entity"}}},
        {{"inner", "s"},
         "LensTypeMismatch",
         {{"expected", "Bytes"}, {"found", "Discriminant(109)"}, {"description", "Field value is not a Bytes type"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + std::to_string(c.path.size()));
        auto r = e.update_in(c.path, shout());
        ASSERT_FALSE(r);
        EXPECT_EQ(error_type_name(r.error()), c.type);
        EXPECT_EQ(error_fields(r.error()), c.fields);
    }
    // A nil field reports the nil discriminant.
    auto nil_field = EntityUnidentifiedFields_::new_(t, fields_of(pool, dict1({str_short("z"), nil()})));
    const std::string_view z[] = {"z"};
    EXPECT_EQ(error_fields(nil_field->update_in(z, shout()).error())[1], (std::pair<std::string, std::string>{"found", "Discriminant(128)"}));
    // A key that is not a string (only bytes from outside can hold one) stops the rebuild.
    const EntityUnidentifiedFields_ odd =
        EntityUnidentifiedFields_::at(pool(cat({{44}, kToken, dict1({i32(1), i32(2), str_short("b"), bytes_short("q")})})).to_bytes().data());
    const std::string_view b[] = {"b"};
    EXPECT_EQ(error_fields(odd.update_in(b, shout()).error()), (Fields{{"description", "Field key is not a string"}}));
    // A path longer than the recursion may go stops before descending; 1,000 names still walk.
    const std::vector<std::string_view> deep(1001, "inner");
    try {
        (void)e.update_in(deep, shout());
        ADD_FAILURE() << "a path of 1,001 names was walked";
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "maximum nesting depth of 1000 exceeded while evaluating an expression");
    }
    const std::vector<std::string_view> limit(1000, "inner");
    EXPECT_EQ(error_type_name(e.update_in(limit, shout()).error()), "LensFieldNotFound");
}

TEST_F(Lenses, InsertAndGet) {
    Pool pool;
    const EntityType_ t = type12345();
    const Dict_ twice = fields_of(pool, dict1({str_short("a"), i32(1), str_short("b"), i32(2), str_short("a"), i32(3)}));
    const Any0_ nine = pool(i32(9));
    // The first of two fields with one name is read; insert sets both, in place.
    const EntityUidFields_ uid = *EntityUidFields_::new_(t, kUidText, twice);
    EXPECT_EQ(text(*uid.get("a")), "1");
    EXPECT_FALSE(uid.get("A"));
    EXPECT_EQ(text(uid.insert("a", nine)), "ET('0102030405')('" + kUidText + "', a=9, b=2, a=9)");
    EXPECT_EQ(text(uid.insert("c", nine)), "ET('0102030405')('" + kUidText + "', a=1, b=2, a=3, c=9)");
    EXPECT_EQ(text(*EntityUnidentifiedFields_::new_(t, twice)->get("a")), "1");

    // The local-name record is written with marker 0; a nil name (only under the UID marker)
    // keeps its marker, since a plain local name cannot be nil.
    const Bytes fields = dict1({str_short("a"), i32(1)});
    const auto marked = EntityLocalNameFields_::at(pool(entity_local_name_fields(str_short("x"), fields, 1)).to_bytes().data());
    EXPECT_EQ(marked.insert("a", nine).to_bytes()[6], 0);
    const auto unnamed = EntityLocalNameFields_::at(pool(entity_local_name_fields(nil(), fields, 1)).to_bytes().data());
    const auto inserted = unnamed.insert("a", nine);
    EXPECT_EQ(inserted.to_bytes()[6], 1);
    EXPECT_EQ(text(inserted), "ET('0102030405')(UID, a=9)");
}

TEST_F(Lenses, RebuildFromItems) {
    Pool pool;
    const EntityType_ t = type12345();
    const std::array<std::uint8_t, 10> uid{10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    const Any0_ one = pool(i32(1));
    auto empty = EntityUidFields_::rebuild_from_items(t, uid, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(text(*empty), "ET('0102030405')('" + kUidText + "', )");
    auto ordered = EntityLocalNameFields_::rebuild_from_items(t, to_any0(String_::new_("n")), {{"z", one}, {"a", one}});
    EXPECT_EQ(text(*ordered), "ET('0102030405')('n', z=1, a=1)");
    EXPECT_EQ(text(EntityUnidentifiedFields_::rebuild_from_items(t, {{"b", one}, {"a", one}})), "ET('0102030405')(b=1, a=1)");
    // The constructor's refusal becomes "LensError" with its text.
    auto refused = EntityUidFields_::rebuild_from_items(t, uid, {{"tags_", one}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(error_type_name(refused.error()), "LensError");
    EXPECT_EQ(error_fields(refused.error()),
              (Fields{{"description", "Key ending with '_' must have a Set, Array, or SymbolicExpression as value: key="
                                      "StringShort('tags_'), value=Int32(1)"}}));
    auto bad_name = EntityLocalNameFields_::rebuild_from_items(t, pool(nil()), {});
    EXPECT_EQ(error_fields(bad_name.error()), (Fields{{"description", "Local name must be a String or an Int"}}));
}

TEST(LensConversions, InjectTakesTheShortestBytesForm) {
    const std::pair<std::size_t, BytesMember> cases[] = {
        {0, BytesMember::BytesShort},     {255, BytesMember::BytesShort},  {256, BytesMember::BytesMedium},
        {65535, BytesMember::BytesMedium}, {65536, BytesMember::BytesLong},
    };
    for (const auto& [n, member] : cases) {
        std::vector<std::uint8_t> v(n, 0x5a);
        const Bytes_ b = IntoField<std::vector<std::uint8_t>>::inject(std::move(v));
        EXPECT_EQ(b.which(), member) << n;
        EXPECT_EQ(b.data_as_bytes().size(), n);
        auto back = FromField<std::span<const std::uint8_t>>::extract(to_any0(b));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->size(), n);
    }
}

TEST(LensConversions, KeyStrings) {
    Pool pool;
    EXPECT_EQ(any0_to_key_string(pool(str_short("k"))), "k");
    EXPECT_EQ(any0_to_key_string(pool(str_medium("medium"))), "medium");
    EXPECT_EQ(any0_to_key_string(pool(str_long("long"))), "long");
    EXPECT_EQ(any0_to_key_string(pool(bytes_short("k"))), std::nullopt);
}
