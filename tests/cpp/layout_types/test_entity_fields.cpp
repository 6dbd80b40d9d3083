#include "layout_types/entity_fields.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../fx/type_store_manager/type_store_fixture.hpp"
#include "../test_values.hpp"
#include "layout_types/uids.hpp"
#include "qel_functions/collections/field_access.hpp"

using namespace qel::layout_types;
using namespace test_values;
using qel::fx::type_store_manager::UnknownEntityTypePolicy;

namespace {

EntityType_ person_type() {
    EntityType_ t;
    t.bytes = {30, 1, 2, 3, 4, 5};
    return t;
}

Dict_ as_dict(Pool& pool, Bytes b) { return *pool(std::move(b)).narrow<Dict_>(); }

// The text of the error value's field, and its type name.
std::string error_field(const ErrorWithoutUID_& e, std::string_view key) {
    qel::layout_types::IteratorItemsDict1 items(dict_item_region_at(Any0_::from(e).to_bytes().data() + 7));
    while (auto kv = items.next())
        if (kv->first.narrow<String_>()->as_str() == key) return std::string(kv->second.narrow<String_>()->as_str());
    return "<absent>";
}

class EntityFields : public qel::fx::type_store_manager::testing::TypeStoreTest {};

}  // namespace

TEST(EntityFieldsRule, Table) {
    Pool pool;
    struct Case {
        Bytes dict;
        std::optional<std::string> message;
    };
    const std::string plural = "Key ending with '_' must have a Set, Array, or SymbolicExpression as value: key=";
    const Case cases[] = {
        {dict1({str_short("tags_"), array1({i32(1)})}), std::nullopt},
        {dict1({str_short("tags_"), set1({})}), std::nullopt},
        {dict1({str_short("tags"), i32(1)}), std::nullopt},
        {dict1({str_short(""), i32(1)}), std::nullopt},
        {dict1({str_short("tags_"), str_short("x")}), plural + "StringShort('tags_'), value=StringShort('x')"},
        {dict1({str_short("_"), i32(3)}), plural + "StringShort('_'), value=Int32(3)"},
        // The first offender in stored order is named.
        {dict1({str_short("b_"), i32(1), str_short("a_"), i32(2)}), plural + "StringShort('b_'), value=Int32(1)"},
        {dict1({i32(1), str_short("x")}), "Field names must be strings"},
    };
    for (const auto& c : cases) EXPECT_EQ(verify_valid_fields_dict_for_entity(as_dict(pool, c.dict)), c.message);
}

TEST(EntityFieldsConstructors, LayoutsAndChecks) {
    Pool pool;
    const Dict_ empty = as_dict(pool, dict1({}));
    auto u = EntityUnidentifiedFields_::new_(person_type(), empty);
    ASSERT_TRUE(u);
    EXPECT_EQ(Bytes(u->to_bytes().begin(), u->to_bytes().end()), (Bytes{44, 1, 2, 3, 4, 5, 36, 0}));

    auto e = EntityUidFields_::new_(person_type(), "🍃-43657436a67864532541", empty);
    ASSERT_TRUE(e);
    EXPECT_EQ(Bytes(e->to_bytes().begin(), e->to_bytes().end()),
              (Bytes{45, 1, 2, 3, 4, 5, 0x43, 0x65, 0x74, 0x36, 0xa6, 0x78, 0x64, 0x53, 0x25, 0x41, 36, 0}));
    const auto uid = e->to_EntityUid_();
    EXPECT_EQ(Bytes(uid.bytes.begin(), uid.bytes.end()),
              cat({{33}, Bytes(e->to_bytes().begin() + 1, e->to_bytes().begin() + 16)}));
    EXPECT_EQ(e->_uid(), "🍃-43657436a67864532541");

    // The bare digits are refused here, and a bad dict is reported before a bad UID.
    EXPECT_EQ(EntityUidFields_::new_(person_type(), "43657436a67864532541", empty).error(),
              "Invalid format: UID must start with the emoji '🍃'");
    EXPECT_EQ(EntityUidFields_::new_(person_type(), "bad", as_dict(pool, dict1({i32(1), i32(2)}))).error(),
              "Field names must be strings");

    auto n = EntityLocalNameFields_::new_(person_type(), pool(i64(7)), empty);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->to_bytes()[6], 0);
    EXPECT_EQ(n->local_name(), "7");
    EXPECT_EQ(EntityLocalNameFields_::new_(person_type(), pool(f64(1.5)), empty).error(),
              "Local name must be a String or an Int");
}

TEST(EntityFieldsLookup, ByEncodingFirstPairWins) {
    Pool pool;
    const Dict_ fields = as_dict(pool, dict1({str_short("a"), i32(1), str_short("a"), i32(2), str_medium("b"), i32(3)}));
    auto n = EntityLocalNameFields_::new_(person_type(), pool(str_short("ada")), fields);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->_get(pool(str_short("a")))->to_bytes()[1], 1);
    // The same text in another string form is another key.
    EXPECT_FALSE(n->_get(pool(str_short("b"))));
    EXPECT_TRUE(n->_get(pool(str_medium("b"))));
    EXPECT_EQ(n->local_name(), "ada");
}

TEST_F(EntityFields, TypedGettersGiveErrorValues) {
    use_policy(UnknownEntityTypePolicy::Generate);
    Pool pool;
    auto e = EntityUnidentifiedFields_::new_(person_type(),
                                             as_dict(pool, dict1({str_short("n"), i32(1), str_short("s"), str_short("x")})));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->__get<String_>("s")->as_str(), "x");
    auto missing = e->__get<String_>("name");
    ASSERT_FALSE(missing);
    EXPECT_EQ(qel::fx::type_store_manager::testing::error_type_name(missing.error()), "KeyNotFound");
    EXPECT_EQ(error_field(missing.error(), "what"), "key: StringShort('name')");
    auto wrong = e->__get<Bool_>("n");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(qel::fx::type_store_manager::testing::error_type_name(wrong.error()), "WrongType");
    EXPECT_EQ(error_field(wrong.error(), "what"), "key: StringShort('n')");
    EXPECT_EQ(error_field(wrong.error(), "value"), "\"TODO\"");
    EXPECT_TRUE(e->__get<Dict_>("zz").error().to_bytes().size() > 0);
}

TEST(FieldAccess, FieldAndFields) {
    Pool pool;
    auto e = EntityUnidentifiedFields_::new_(
        person_type(), as_dict(pool, dict1({str_short("city"), str_short("Oslo"), str_short("tags_"), array1({i32(1)})})));
    ASSERT_TRUE(e);
    const Entity_ entity = *Any0_::from(*e).narrow<Entity_>();
    auto text = [](std::string_view s) { return String_::new_(s); };
    EXPECT_EQ(qel::qel_functions::field(entity, text("city")).narrow<String_>()->as_str(), "Oslo");
    EXPECT_EQ(qel::qel_functions::field(entity, text("zip"), pool(i32(9))).to_bytes()[0], 10);
    // Missing: an empty set; a single value: a set of it; "tags" finds "tags_" as it stands.
    const auto bytes_of = [](const Any0_& v) { return Bytes(v.to_bytes().begin(), v.to_bytes().end()); };
    EXPECT_EQ(bytes_of(qel::qel_functions::fields(entity, text("zip"))), (Bytes{96, 0}));
    EXPECT_EQ(bytes_of(qel::qel_functions::fields(entity, text("city"))), set1({str_short("Oslo")}));
    EXPECT_EQ(bytes_of(qel::qel_functions::fields(entity, text("tags"))), array1({i32(1)}));
}
