#include "union_types/type_entity.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fx/type_store_manager/type_store_fixture.hpp"
#include "../test_values.hpp"
#include "fx/type_store_manager/builtin_entity_types.hpp"
#include "layout_types/entity_fields.hpp"

using namespace qel::layout_types;
using namespace test_values;
using qel::fx::type_store_manager::UnknownEntityTypePolicy;
using qel::fx::type_store_manager::testing::error_type_name;
using qel::union_types::entity_of;

namespace {

const std::string kUidText = "🍃-0a0b0c0d0e0f10111213";
const std::string kSnapshot = "🧊-43657436a67864532541-76485123054b8734ba43f932";
const std::array<std::uint8_t, 32> kHash{7};

EntityType_ type12345() { return EntityType_::from_token(kToken.data()); }

Dict_ fields_of(Pool& pool, Bytes dict) { return *pool(std::move(dict)).narrow<Dict_>(); }

// An error value's type name and its text fields, in stored order.
std::vector<std::pair<std::string, std::string>> error_fields(const ErrorWithoutUID_& e) {
    std::vector<std::pair<std::string, std::string>> out;
    IteratorItemsDict1 items(dict_item_region_at(Any0_::from(e).to_bytes().data() + 7));
    while (auto kv = items.next())
        out.emplace_back(kv->first.narrow<String_>()->as_str(), kv->second.narrow<String_>()->as_str());
    return out;
}
using Fields = std::vector<std::pair<std::string, std::string>>;

// One entity of each of the ten forms, token 01 02 03 04 05, in the union's order; the forms
// with fields hold a=1.
std::vector<Entity_> ten_forms(Pool& pool) {
    const EntityType_ t = type12345();
    const Dict_ f = fields_of(pool, dict1({str_short("a"), i32(1)}));
    const Any0_ nil_value = pool(nil());
    const Any0_ name = to_any0(String_::new_("ada"));
    return {
        entity_of(EntityUnidentified_::new_(t)),
        entity_of(*EntityUnidentifiedFields_::new_(t, f)),
        entity_of(*EntityLocalName_::new_(t, name)),
        entity_of(*EntityLocalNameFields_::new_(t, name, f)),
        entity_of(*EntityUid_::new_(t, kUidText)),
        entity_of(*EntityUidFields_::new_(t, kUidText, f)),
        entity_of(*EntitySnapshot_::new_(t, kSnapshot)),
        entity_of(*EntitySnapshotFields_::new_with_metadata(t, kSnapshot, nil_value, f)),
        entity_of(*EntitySnapshotPartialFields_::new_with_metadata(t, kSnapshot, nil_value, f)),
        entity_of(*EntityHashedPartialFields_::new_with_metadata_from_bytes(t, kHash, nil_value, f)),
    };
}

class EntityUnion : public qel::fx::type_store_manager::testing::TypeStoreTest {
protected:
    void SetUp() override { use_policy(UnknownEntityTypePolicy::Generate); }
};

}  // namespace

TEST_F(EntityUnion, IdentityOfEveryForm) {
    Pool pool;
    const std::vector<Entity_> forms = ten_forms(pool);
    const std::optional<std::string> uid_texts[] = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, kUidText,
                                                    kUidText,         kSnapshot,    kSnapshot,    kSnapshot,    std::nullopt};
    ASSERT_EQ(forms.size(), 10u);
    for (std::size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(i);
        const Entity_& e = forms[i];
        EXPECT_EQ(e.member, i);
        EXPECT_EQ(e.et_encoding(), 21542142465ULL);
        EXPECT_EQ(e._entity_type().bytes, (std::array<std::uint8_t, 6>{30, 1, 2, 3, 4, 5}));
        EXPECT_EQ(e._uid(), uid_texts[i]);
        const Any0_ a = e.to_Any0();
        EXPECT_EQ(a.variant(), kEntityMembers[i]);
        EXPECT_EQ(a.narrow<Entity_>()->payload, e.payload);
        EXPECT_EQ(e.repr(), e.pretty_print(0, false).first);
        EXPECT_EQ(e.repr(), a.pretty_print(0, false).first);
    }
    // The token is read little-endian, byte 0 lowest: no other order gives this number.
    const Entity_ other = entity_of(EntityUid_::new_with_random_uid(EntityType_::from_token(kOtherToken.data())));
    EXPECT_EQ(other.et_encoding(), 0x0604030201ULL);

    EntityUid_ counting;
    counting.bytes = {33, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(entity_of(counting)._uid(), "🍃-00010203040506070809");
}

TEST_F(EntityUnion, ToEnumHasACaseForTheFirstSixFormsOnly) {
    Pool pool;
    const std::vector<Entity_> forms = ten_forms(pool);
    for (std::size_t i = 0; i < 6; ++i) {
        auto [token, e] = forms[i].to_enum();
        EXPECT_EQ(token, 21542142465ULL);
        EXPECT_EQ(static_cast<std::size_t>(e.which()), i);
    }
    // The case holds the same handle the union held.
    auto [token, local] = forms[2].to_enum();
    EXPECT_EQ(std::get<EntityLocalName_>(local.value).bytes, forms[2].to_Any0().as<EntityLocalName_>()->bytes);
    const char* names[] = {"EntitySnapshot", "EntitySnapshotFields", "EntitySnapshotPartialFields",
                           "EntityHashedPartialFields"};
    for (std::size_t i = 6; i < 10; ++i)
        EXPECT_EQ(panic_text([&] { (void)forms[i].to_enum(); }), std::string("not yet implemented: to_enum for ") + names[i - 6]);
}

TEST_F(EntityUnion, ConversionsToOneForm) {
    Pool pool;
    const std::vector<Entity_> forms = ten_forms(pool);
    // Each conversion accepts its own form (and to_EntityUid the UID record too).
    EXPECT_EQ(forms[4].to_EntityUid()->bytes, forms[4].to_Any0().as<EntityUid_>()->bytes);
    const EntityUid_ from_record = *forms[5].to_EntityUid();
    EXPECT_EQ(from_record.bytes, forms[4].to_Any0().as<EntityUid_>()->bytes);
    EXPECT_EQ(forms[5].to_EntityUidFields()->bytes, forms[5].to_Any0().as<EntityUidFields_>()->bytes);
    EXPECT_EQ(forms[3].to_EntityLocalNameFields()->bytes, forms[3].to_Any0().as<EntityLocalNameFields_>()->bytes);
    EXPECT_EQ(forms[1].to_EntityUnidentifiedFields()->bytes, forms[1].to_Any0().as<EntityUnidentifiedFields_>()->bytes);

    // Every other form is "InvalidEntity", naming the wanted form; a snapshot is refused although
    // its UID begins with a platonic UID.
    for (std::size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(i);
        const Entity_& e = forms[i];
        if (i != 4 && i != 5) {
            auto r = e.to_EntityUid();
            ASSERT_FALSE(r);
            EXPECT_EQ(error_type_name(r.error()), "InvalidEntity");
            EXPECT_EQ(error_fields(r.error()),
                      (Fields{{"description", "Entity case must be a EntityUid_ or EntityUidFields_"}, {"entity_type", "EntityUid"}}));
        }
        if (i != 5) {
            auto r = e.to_EntityUidFields();
            ASSERT_FALSE(r);
            EXPECT_EQ(error_fields(r.error()), (Fields{{"description", "Entity case must be a EntityUidFields_"},
                                                       {"entity_type", "EntityUidFields"}}));
        }
        if (i != 3) {
            auto r = e.to_EntityLocalNameFields();
            ASSERT_FALSE(r);
            EXPECT_EQ(error_fields(r.error()), (Fields{{"description", "Entity case must be a EntityLocalNameFields_"},
                                                       {"entity_type", "EntityLocalNameFields"}}));
        }
        if (i != 1) {
            auto r = e.to_EntityUnidentifiedFields();
            ASSERT_FALSE(r);
            EXPECT_EQ(error_fields(r.error()), (Fields{{"description", "Entity case must be a EntityUnidentifiedFields_"},
                                                       {"entity_type", "EntityUnidentifiedFields"}}));
        }
    }
}

TEST_F(EntityUnion, EntEnumTextTakesTheUnionsDebugForm) {
    Pool pool;
    const Entity_ e = ten_forms(pool)[4];
    const auto ee = qel::fx::type_store_manager::EntEnum::from_token({1, 2, 3, 4, 5}, e);
    EXPECT_EQ(qel::fx::type_store_manager::ent_enum_text(ee),
              "EntEnum(0102030405)(EntityUid(ET('0102030405')('" + kUidText + "')))");
}

TEST_F(EntityUnion, FieldReads) {
    Pool pool;
    const std::vector<Entity_> forms = ten_forms(pool);
    for (std::size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(i);
        const bool has_fields = i == 1 || i == 3 || i == 5 || i >= 7;
        const auto a = forms[i].get("a");
        ASSERT_EQ(a.has_value(), has_fields);
        if (has_fields) EXPECT_EQ(a->variant(), Any0Variant::Int32);
        EXPECT_FALSE(forms[i].get(String_::new_("b")));
        auto keys = forms[i]._keys();
        auto items = forms[i]._items();
        ASSERT_EQ(keys.has_value(), has_fields);
        ASSERT_EQ(items.has_value(), has_fields);
        if (has_fields) {
            EXPECT_EQ(keys->next()->narrow<String_>()->as_str(), "a");
            EXPECT_FALSE(keys->next());
            EXPECT_EQ(items->next()->second.variant(), Any0Variant::Int32);
            EXPECT_FALSE(items->next());
        }
        if (has_fields) EXPECT_EQ(forms[i]._get<Int_>("a")->member, static_cast<std::uint8_t>(IntMember::Int32));
        // The name is shown in its quoted debug form, whatever the entity's form.
        auto missing = forms[i]._get<String_>("x");
        ASSERT_FALSE(missing);
        EXPECT_EQ(error_type_name(missing.error()), "KeyNotFound");
        EXPECT_EQ(error_fields(missing.error()), (Fields{{"what", "key: \"x\""}}));
    }
    auto quoted = forms[5]._get<String_>("a\"b\n");
    EXPECT_EQ(error_fields(quoted.error()), (Fields{{"what", "key: \"a\\\"b\\n\""}}));

    const Entity_ empty = entity_of(*EntityUidFields_::new_(type12345(), kUidText, fields_of(pool, dict1({}))));
    EXPECT_FALSE(empty._keys()->next());
}

TEST_F(EntityUnion, TypedReadsConvertNothing) {
    Pool pool;
    const Entity_ e = entity_of(*EntityUnidentifiedFields_::new_(
        type12345(), fields_of(pool, dict1({str_short("f"), f64(1.5), str_short("u"), entity_unidentified(), str_short("r"),
                                            entity_uid_fields(dict1({})), str_short("b"), bytes_short("xy")}))));
    auto wrong = e._get<Int_>("f");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(error_type_name(wrong.error()), "WrongType");
    EXPECT_EQ(error_fields(wrong.error()), (Fields{{"what", "key: \"f\""}, {"value", "\"TODO\""}}));
    EXPECT_FALSE(e._get<EntityUnidentifiedFields_>("u"));
    EXPECT_EQ(e._get<Entity_>("u")->which(), EntityMember::EntityUnidentified);
    EXPECT_FALSE(e._get<EntityUid_>("r"));
    EXPECT_EQ(e._get<Entity_>("r")->which(), EntityMember::EntityUidFields);
    EXPECT_EQ(e._get<Bytes_>("b")->data_as_bytes().size(), 2u);
}

TEST_F(EntityUnion, InsertKeepsOrderAndWritesANewEntity) {
    Pool pool;
    const Dict_ abc = fields_of(pool, dict1({str_short("a"), i32(1), str_short("b"), i32(2), str_short("c"), i32(3)}));
    const Any0_ nine = pool(i32(9));
    const Entity_ forms[] = {
        entity_of(*EntityUnidentifiedFields_::new_(type12345(), abc)),
        entity_of(*EntityLocalNameFields_::new_(type12345(), to_any0(String_::new_("ada")), abc)),
        entity_of(*EntityUidFields_::new_(type12345(), kUidText, abc)),
    };
    for (const Entity_& e : forms) {
        SCOPED_TRACE(e.repr());
        const std::string before = e.repr();
        auto replaced = e.insert("b", nine);
        ASSERT_TRUE(replaced);
        EXPECT_EQ(replaced->which(), e.which());
        auto appended = e.insert("d", nine);
        ASSERT_TRUE(appended);
        EXPECT_EQ(e.repr(), before);  // the entity passed in keeps its fields
        const std::string head = before.substr(0, before.find("a=1"));
        EXPECT_EQ(replaced->repr(), head + "a=1, b=9, c=3)");
        EXPECT_EQ(appended->repr(), head + "a=1, b=2, c=3, d=9)");
        EXPECT_EQ(replaced->_uid(), e._uid());
    }

    // The dict takes its long form once its payload reaches 256 bytes, and keeps the short one
    // below. The field a=1 takes 8 bytes, then the name z (3) and a string of n bytes (2 + n).
    for (const auto& [n, header] : std::vector<std::pair<std::size_t, std::uint8_t>>{{242, 36}, {243, 37}}) {
        const std::string text(n, 'x');
        const Dict_ one = fields_of(pool, dict1({str_short("a"), i32(1)}));
        const Entity_ e = entity_of(*EntityUnidentifiedFields_::new_(type12345(), one));
        auto grown = e.insert("z", to_any0(String_::new_(text)));
        ASSERT_TRUE(grown);
        EXPECT_EQ(grown->to_bytes()[6], header) << n;
    }
}

TEST_F(EntityUnion, ChangesRefusedByForm) {
    Pool pool;
    const std::vector<Entity_> forms = ten_forms(pool);
    const Any0_ one = pool(i32(1));
    const auto update = qel::various::lenses::bytes_update([](std::span<const std::uint8_t> b) {
        return std::vector<std::uint8_t>(b.begin(), b.end());
    });
    const std::string_view path[] = {"a"};
    const std::pair<std::size_t, std::string> insert_refusals[] = {
        {0, "insert is not supported for EntityUnidentified (no fields)"},
        {2, "insert is not supported for EntityLocalName (no fields)"},
        {4, "insert is not supported for EntityUid (no fields)"},
        {6, "insert is not supported for EntitySnapshot (no fields)"},
        {7, "insert is not yet implemented for EntitySnapshotFields"},
        {8, "insert is not yet implemented for EntitySnapshotPartialFields"},
        {9, "insert is not yet implemented for EntityHashedPartialFields"},
    };
    for (const auto& [i, text] : insert_refusals) {
        auto r = forms[i].insert("a", one);
        ASSERT_FALSE(r) << i;
        EXPECT_EQ(error_type_name(r.error()), "LensError");
        EXPECT_EQ(error_fields(r.error()), (Fields{{"description", text}}));
        std::string update_text = text;
        update_text.replace(0, 6, "update_in");
        auto u = forms[i].update_in(path, update);
        ASSERT_FALSE(u) << i;
        EXPECT_EQ(error_fields(u.error()), (Fields{{"description", update_text}}));
    }
    // The three records pass the lens's own errors through: an empty path, a field of the wrong kind.
    for (std::size_t i : {1, 3, 5}) {
        auto empty = forms[i].update_in({}, update);
        ASSERT_FALSE(empty);
        EXPECT_EQ(error_fields(empty.error()), (Fields{{"description", "Path cannot be empty"}}));
        auto mismatch = forms[i].update_in(path, update);
        ASSERT_FALSE(mismatch);
        EXPECT_EQ(error_type_name(mismatch.error()), "LensTypeMismatch");
    }
}

TEST_F(EntityUnion, UpdateInKeepsTheVariant) {
    Pool pool;
    const Dict_ doc = fields_of(pool, dict1({str_short("title"), str_short("t"), str_short("content"), bytes_short("abc")}));
    const Entity_ e = entity_of(*EntityUidFields_::new_(type12345(), kUidText, doc));
    const std::string_view path[] = {"content"};
    auto stripped = e.update_in(path, qel::various::lenses::bytes_update([](std::span<const std::uint8_t> b) {
        return std::vector<std::uint8_t>(b.rbegin(), b.rend());
    }));
    ASSERT_TRUE(stripped);
    EXPECT_EQ(stripped->which(), EntityMember::EntityUidFields);
    EXPECT_EQ(stripped->repr(), "ET('0102030405')('" + kUidText + "', title='t', content=b'cba')");
    EXPECT_EQ(e.repr(), "ET('0102030405')('" + kUidText + "', title='t', content=b'abc')");
}
