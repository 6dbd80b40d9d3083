#include <gtest/gtest.h>

#include <string>

#include "../test_values.hpp"
#include "layout_types/any0.hpp"

using namespace qel::layout_types;
using namespace test_values;

namespace {

EntityType_ type12345() { return EntityType_::from_token(kToken.data()); }

}  // namespace

TEST(EntityMarks, WrapperBytesAndSizes) {
    Pool pool;
    const Any0_ fields = pool(dict1({str_short("a"), i32(1)}));
    const auto record = *EntityLocalNameFields_::new_(type12345(), pool(str_medium("ada")), *fields.narrow<Dict_>());
    const auto plus = PlusEntityLocalNameInstanceFields_::new_(record);
    const auto bytes = plus.to_bytes();
    ASSERT_EQ(bytes.size(), record.to_bytes().size() + 2);
    EXPECT_EQ(bytes[0], 84);
    EXPECT_EQ(bytes[1], 19);
    EXPECT_TRUE(std::equal(bytes.begin() + 2, bytes.end(), record.to_bytes().begin()));
    EXPECT_EQ(PlusEntityLocalNameInstanceFields_::size_from_raw_pointer(bytes.data()), bytes.size());

    EntityUid_ uid;
    uid.bytes = {33, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ((+uid).bytes[1], 16);
    EXPECT_EQ((-uid).bytes[1], 2);
    EXPECT_EQ((-uid).entity().bytes, uid.bytes);
}

TEST(EntityMarks, EntityIsACopyThatSharesNoBytes) {
    Pool pool;
    const auto name = *EntityLocalName_::new_(type12345(), to_any0(String_::new_("ada")));
    const auto minus = MinusEntityLocalNameInstance_::new_(name);
    const EntityLocalName_ back = minus.entity();
    EXPECT_NE(back.ptr(), minus.ptr() + 2);
    EXPECT_NE(back.ptr(), name.ptr());
    EXPECT_TRUE(std::equal(back.to_bytes().begin(), back.to_bytes().end(), name.to_bytes().begin(),
                           name.to_bytes().end()));
    EXPECT_EQ(minus.pretty_print(), (std::pair<std::string, bool>{"-ET('0102030405')('ada')", false}));
}

TEST(EntityMarks, RecordMarksPrintAtTheirIndentation) {
    Pool pool;
    const Any0_ fields = pool(dict1({str_short("a"), i32(1)}));
    const auto record = *EntityUidFields_::new_(type12345(), "🍃-00010203040506070809", *fields.narrow<Dict_>());
    const auto plus = PlusEntityUidInstanceFields_::new_(record);
    EXPECT_EQ(plus.pretty_print(0, false),
              (std::pair<std::string, bool>{"+ET('0102030405')('🍃-00010203040506070809', a=1)", false}));
    // Forced onto several lines one level in: the sign before the first line, the wrapped
    // record's own continuation lines after it.
    const auto forced = plus.pretty_print(1, true);
    EXPECT_TRUE(forced.second);
    EXPECT_EQ(forced.first, "+ET('0102030405')('🍃-00010203040506070809',\n    a=1\n  )");
    EXPECT_EQ(forced, Any0_::from(plus).pretty_print(1, true));
}
