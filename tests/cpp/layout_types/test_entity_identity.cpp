#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "layout_types/any0.hpp"
#include "layout_types/any1.hpp"
#include "layout_types/entity_text_forms.hpp"

using namespace qel::layout_types;

namespace {

EntityType_ type_0102030405() { return *EntityType_::new_from_hex_encoding("0102030405"); }

std::vector<std::uint8_t> bytes_of(const Any0_& v) {
    auto b = v.to_bytes();
    return {b.begin(), b.end()};
}

}  // namespace

TEST(EntityIdentity, RandomUidsAreFreshEachCallAndKeepTheType) {
    const EntityType_ et = type_0102030405();
    std::set<std::vector<std::uint8_t>> uids;
    for (int i = 0; i < 64; ++i) {
        EntityUid_ e = EntityUid_::new_with_random_uid(et);
        EXPECT_EQ(std::vector<std::uint8_t>(e.bytes.begin(), e.bytes.begin() + 6),
                  (std::vector<std::uint8_t>{33, 1, 2, 3, 4, 5}));
        uids.insert({e.bytes.begin() + 6, e.bytes.end()});
    }
    EXPECT_EQ(uids.size(), 64u);
}

TEST(EntityIdentity, UidTextsFullBareOrUppercaseGiveOneValue) {
    const EntityType_ et = type_0102030405();
    auto full = EntityUid_::new_(et, "\xF0\x9F\x8D\x83-43657436a67864532541");
    auto bare = EntityUid_::new_(et, "43657436A67864532541");
    ASSERT_TRUE(full && bare);
    EXPECT_EQ(full->bytes, bare->bytes);
    EXPECT_EQ(full->_uid(), "\xF0\x9F\x8D\x83-43657436a67864532541");
    for (const char* bad : {"4365743", "\xF0\x9F\xA7\x8A-43657436a67864532541", "43657436a6786453254g"}) {
        auto refused = EntityUid_::new_(et, bad);
        ASSERT_FALSE(refused) << bad;
        EXPECT_TRUE(refused.error().starts_with("InvalidUID: ")) << refused.error();
    }
}

TEST(EntityIdentity, LocalNamesTakeStringsAndIntegersOnly) {
    const EntityType_ et = type_0102030405();
    auto named = EntityLocalName_::new_(et, Any0_::from(*StringShort_::new_("Not Snake")));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->local_name(), "Not Snake");
    EXPECT_EQ(named->_entity_type().bytes, et.bytes);
    Int64_ seven;
    seven.bytes[0] = static_cast<std::uint8_t>(HeaderCode::Int64);
    const std::int64_t x = 7;
    std::memcpy(seven.bytes.data() + 1, &x, 8);
    auto numbered = EntityLocalName_::new_(et, Any0_::from(seven));
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->pretty_print().first, "ET('0102030405')(7)");
    EXPECT_EQ(numbered->local_name(), std::nullopt);
    Nil_ nil;
    nil.bytes = {7, 0};
    EXPECT_EQ(EntityLocalName_::new_(et, Any0_::from(nil)).error(), "Local name must be a String or an Int");
}

TEST(EntityIdentity, WrappersAndTheUnionPrintWhatTheyHold) {
    const EntityType_ et = type_0102030405();
    const EntityUid_ uid = *EntityUid_::new_(et, "43657436a67864532541");
    const std::string uid_text = "ET('0102030405')('\xF0\x9F\x8D\x83-43657436a67864532541')";
    const MinusEntityType_ minus = MinusEntityType_::new_(et);
    EXPECT_EQ(bytes_of(Any0_::from(minus)), (std::vector<std::uint8_t>{84, 4, 30, 1, 2, 3, 4, 5}));
    EXPECT_EQ(minus.entity_type().bytes, et.bytes);
    EXPECT_EQ(Any0_::from(minus).repr(), "-ET('0102030405')");
    EXPECT_EQ(Any0_::from(EntityUnidentified_::new_(et)).repr(), "ET('0102030405')()");
    EXPECT_EQ(et.low_level_repr(), "ET('0102030405')");
    EXPECT_EQ(debug_form(*Any0_::from(uid).to_Entity()), "EntityUid(" + uid_text + ")");
    EXPECT_EQ(debug_form(to_Any1(Any0_::from(uid))), "Entity(EntityUid(" + uid_text + "))");
}
