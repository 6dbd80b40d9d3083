#include <gtest/gtest.h>

#include "../../test_values.hpp"
#include "fx/dbms/dict3_image.hpp"
#include "fx/dbms/dict_database.hpp"

using namespace qel::fx::dbms;
using namespace test_values;

namespace {
Bytes hex(std::string_view h) {
    Bytes b;
    for (std::size_t i = 0; i < h.size(); i += 2) b.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return b;
}
}  // namespace

TEST(DictDatabase, ReplacesInPlaceAndRefusesWhatDoesNotFit) {
    auto db = DictDatabase::in_memory({{str_short("a"), u8(1)}, {str_short("b"), u8(2)}}, 20).value();
    ASSERT_TRUE(db->insert(str_short("a"), u8(3)));
    EXPECT_EQ(db->get(str_short("a")), u8(3));
    EXPECT_EQ(db->snapshot()[0].first, str_short("a"));  // first insertion order kept
    // 14 bytes used; a batch that would pass 20 changes nothing, not even its first pair.
    auto refused = db->insert_many({{str_short("c"), u8(4)}, {str_short("d"), str_short("long enough")}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the database is full: 31 bytes needed, 20 reserved");
    EXPECT_FALSE(db->get(str_short("c")));
    EXPECT_EQ(db->len(), 2u);
    EXPECT_FALSE(DictDatabase::in_memory({{str_short("a"), u8(1)}}, 4));
}

TEST(Dict3Image, HashesAndLayout) {
    auto bytes = [](std::string_view s) { return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()); };
    EXPECT_EQ(dict3_hash_bytes(bytes("abc")), 0xe71fa2190541574bull);
    EXPECT_EQ(dict3_hash_bytes(Bytes{0x11, 0x01, 0x61}), 0x5b3f0c18b5aaa052ull);
    EXPECT_EQ(dict3_hash_bytes(bytes("abcdefghijk")), 0x9088f7152287323full);
    EXPECT_EQ(dict3_hash_bytes(bytes("abcdefghijklmnopqrstuvwxyz")), 0x2a9f4db54a49380bull);
    // Keys are hashed in their compact form: any integer width, any text length form.
    EXPECT_EQ(dict3_key_hash(i64(5)), dict3_key_hash(u8(5)));
    EXPECT_EQ(dict3_key_hash(i32(-300)), dict3_key_hash(i128(-300)));
    EXPECT_EQ(dict3_key_hash(str_long("a")), dict3_key_hash(str_short("a")));
    EXPECT_EQ(dict3_key_hash(array2({u8(1)})), dict3_key_hash(array1({u8(1)})));

    EXPECT_EQ(dict3_encoding({}), hex("520314000000000000000000000000000101ffff"));
    EXPECT_EQ(dict3_encoding({{str_short("a"), u8(5)}, {str_short("e"), u8(6)}}),
              hex("520320000000000000000200000000000201ffff00051101614f051101654f06"));
    // A key no hashed dict can hold is refused rather than written where no lookup finds it.
    EXPECT_THROW(dict3_encoding({{Bytes{37, 0, 0, 0, 0, 0, 0, 0, 0}, u8(1)}}), qel::Panic);
}
