// The shelf constructors of the string and byte-string layouts and of their unions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_types/any0.hpp"
#include "layout_types/bytes_long.hpp"
#include "layout_types/bytes_medium.hpp"
#include "layout_types/bytes_short.hpp"
#include "layout_types/string_long.hpp"
#include "layout_types/string_medium.hpp"
#include "layout_types/string_short.hpp"
#include "union_types/type_bytes.hpp"
#include "union_types/type_string.hpp"

using namespace qel::layout_types;
using namespace qel::union_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes encoding_of(ValueBytes b) { return {b.begin(), b.end()}; }

}  // namespace

TEST(StringShelf, LayoutConstructorsWriteTheirEncodingOrRefuseTheLength) {
    const std::string t255(255, 'a'), t256(256, 'b'), t65536(65536, 'c');
    EXPECT_EQ(encoding_of(StringShort_::new_("hi")->to_bytes()), (Bytes{17, 2, 'h', 'i'}));
    EXPECT_EQ(encoding_of(StringShort_::new_(t255)->to_bytes()), encode_string(t255));
    EXPECT_EQ(StringShort_::new_(t256).error(), "StringShort can only store strings of length 0..=255");
    EXPECT_EQ(encoding_of(StringMedium_::new_("").value().to_bytes()), (Bytes{18, 0, 0}));
    EXPECT_EQ(StringMedium_::new_(t65536).error(), "StringMedium can only store strings of length 0..=65535");
    EXPECT_EQ(StringLong_::new_(t256).as_str(), t256);
    EXPECT_EQ(encoding_of(StringLong_::new_("x").to_bytes()), (Bytes{19, 1, 0, 0, 0, 0, 0, 0, 0, 'x'}));
}

TEST(StringShelf, UnionTakesTheNarrowestLayoutAndReadsBackInFull) {
    struct Case { std::size_t n; StringMember member; std::size_t size; };
    const Case cases[] = {{0, StringMember::StringShort, 2},      {255, StringMember::StringShort, 257},
                          {256, StringMember::StringMedium, 259}, {65535, StringMember::StringMedium, 65538},
                          {65536, StringMember::StringLong, 65545}};
    for (const auto& c : cases) {
        std::string text(c.n, 'q');
        if (c.n) text.back() = 'z';
        String_ s = String_::new_(text);
        EXPECT_EQ(s.which(), c.member) << c.n;
        EXPECT_EQ(to_any0(s).to_bytes().size(), c.size) << c.n;
        EXPECT_EQ(s.as_str(), text) << c.n;
    }
    EXPECT_EQ(to_String(std::string("owned")).as_str(), "owned");
}

TEST(StringShelf, ShortCopyOnlyWhenTheWholeValueIsUnder256Bytes) {
    struct Case { std::size_t n; bool is_long; bool converts; };
    const Case cases[] = {{253, false, true}, {254, false, false}, {246, true, true}, {247, true, false}};
    for (const auto& c : cases) {
        const std::string text(c.n, 's');
        String_ s = c.is_long ? String_::from_layout_handle(2, StringLong_::new_(text).bytes.data()) : String_::new_(text);
        auto shorter = s.to_StringShort();
        ASSERT_EQ(shorter.has_value(), c.converts) << c.n;
        if (shorter) {
            EXPECT_EQ(shorter->as_str(), text);
            EXPECT_NE(shorter->ptr(), to_any0(s).ptr_to_data().value());  // always a new value
        }
    }
}

TEST(BytesShelf, ConstructorsAndToBytesChooseTheirLayouts) {
    const Bytes b300(300, 7), b65536(65536, 9);
    EXPECT_EQ(encoding_of(BytesShort_::new_(Bytes{1, 2})->to_bytes()), (Bytes{20, 2, 1, 2}));
    EXPECT_EQ(BytesShort_::new_(Bytes(256, 0)).error(), "BytesShort cannot store strings longer than 255");
    EXPECT_EQ(encoding_of(BytesMedium_::new_(Bytes{}).value().to_bytes()), (Bytes{21, 0, 0}));
    EXPECT_EQ(BytesMedium_::new_(b65536).error(), "BytesMedium cannot store strings longer than 65535");
    EXPECT_EQ(encoding_of(BytesLong_::new_(b300).data_as_bytes()), b300);
    struct Case { std::size_t n; BytesMember member; };
    const Case cases[] = {{0, BytesMember::BytesShort},    {255, BytesMember::BytesShort},
                          {256, BytesMember::BytesMedium}, {65535, BytesMember::BytesMedium},
                          {65536, BytesMember::BytesLong}};
    for (const auto& c : cases) {
        Bytes data(c.n, 3);
        if (c.n) data.back() = 4;
        Bytes_ b = to_Bytes(data);
        EXPECT_EQ(b.which(), c.member) << c.n;
        EXPECT_EQ(encoding_of(b.data_as_bytes()), data) << c.n;
    }
}
