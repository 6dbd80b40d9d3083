#include "union_types/type_string.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_types/any0.hpp"
#include "layout_types/string_long.hpp"
#include "layout_types/string_medium.hpp"
#include "layout_types/string_short.hpp"
#include "various/graphemes.hpp"

using namespace qel::layout_types;
using namespace qel::union_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The union handle of an encoding, read where it stands.
String_ read(const Bytes& encoding) { return *qel_value_from_pointer_no_copy(encoding.data()).narrow<String_>(); }

}  // namespace

TEST(StringLayouts, NarrowestLayoutByLength) {
    struct Case { std::size_t n; std::uint8_t header; StringMember member; std::size_t size; };
    const Case cases[] = {
        {0, 17, StringMember::StringShort, 2},
        {255, 17, StringMember::StringShort, 257},
        {256, 18, StringMember::StringMedium, 259},
        {65533, 18, StringMember::StringMedium, 65536},
        {65535, 18, StringMember::StringMedium, 65538},
        {65536, 19, StringMember::StringLong, 65545},
    };
    for (const auto& c : cases) {
        std::string text(c.n, 'q');
        if (c.n) text.back() = 'z';  // the last byte must be reached
        Bytes enc = encode_string(text);
        ASSERT_EQ(enc.size(), c.size) << c.n;
        EXPECT_EQ(enc[0], c.header);
        EXPECT_EQ(size_of_qelvalue_at_ptr(enc.data()), c.size);
        String_ s = read(enc);
        EXPECT_EQ(s.which(), c.member);
        EXPECT_EQ(s.as_str(), text);
        EXPECT_EQ(s.to_native(), text);
        EXPECT_EQ(s.to_bytes().size(), c.size);
    }
    EXPECT_EQ(encode_string(""), (Bytes{17, 0}));
    EXPECT_EQ(encode_string("ab"), (Bytes{17, 2, 'a', 'b'}));
}

TEST(StringLayouts, ConstructorsRefuseTextsTooLongForTheirLengthField) {
    const std::string t256(256, 'a'), t65536(65536, 'a');
    EXPECT_EQ(encode_string_short(t256).error(), "StringShort can only store strings of length 0..=255");
    EXPECT_EQ(encode_string_medium(t65536).error(), "StringMedium can only store strings of length 0..=65535");
    EXPECT_EQ(encode_string_medium(t256)->size(), 259u);
    EXPECT_EQ(encode_string_long(t256).size(), 265u);
    EXPECT_EQ(encode_string_long(t65536).size(), 65545u);
    EXPECT_EQ(encode_string_long("ab"), (Bytes{19, 2, 0, 0, 0, 0, 0, 0, 0, 'a', 'b'}));
    EXPECT_EQ(*encode_string_medium("ab"), (Bytes{18, 2, 0, 'a', 'b'}));
    // Every layout reads any length it can hold, whichever made it.
    EXPECT_EQ(StringLong_::at(encode_string_long("hi").data()).as_str(), "hi");
    EXPECT_EQ(StringMedium_::at(encode_string_medium("hi")->data()).as_str(), "hi");
}

TEST(StringLayouts, OwnedCopyReplacesIllFormedBytes) {
    const Bytes bad = {17, 3, 0xFF, 'a', 0xC3};
    EXPECT_EQ(StringShort_::at(bad.data()).as_str(), std::string_view("\xFF" "a\xC3"));
    EXPECT_EQ(StringShort_::at(bad.data()).to_native(), "\xEF\xBF\xBD" "a\xEF\xBF\xBD");
    EXPECT_EQ(read(bad).to_native(), "\xEF\xBF\xBD" "a\xEF\xBF\xBD");
}

TEST(StringUnion, ShortCopyOnlyWhenTheWholeValueIsUnder256Bytes) {
    struct Case { Bytes enc; bool converts; };
    const Case cases[] = {
        {*encode_string_short(std::string(253, 'a')), true},
        {*encode_string_short(std::string(254, 'a')), false},
        {*encode_string_short(std::string(255, 'a')), false},
        {*encode_string_medium(std::string(252, 'a')), true},
        {*encode_string_medium(std::string(253, 'a')), false},
        {encode_string_long(std::string(246, 'a')), true},
        {encode_string_long(std::string(247, 'a')), false},
    };
    for (const auto& c : cases) {
        String_ s = read(c.enc);
        auto copy = to_string_short_encoding(s);
        ASSERT_EQ(copy.has_value(), c.converts) << c.enc.size();
        if (copy) {
            EXPECT_EQ(*copy, *encode_string_short(s.as_str()));
            EXPECT_EQ(StringShort_::at(copy->data()).as_str(), s.as_str());
        }
    }
}

TEST(StringUnion, EqualityIsByTextWhateverTheLayouts) {
    const Bytes short_abc = encode_string("abc");
    const Bytes long_abc = encode_string_long("abc");
    const Bytes short_abd = encode_string("abd");
    EXPECT_TRUE(read(short_abc) == read(long_abc));
    EXPECT_FALSE(read(short_abc) == read(short_abd));
    EXPECT_FALSE(read(short_abc) == read(encode_string("ab")));
}

TEST(StringUnion, FormattingWritesTheTextAsStored) {
    const Bytes enc = encode_string_long("it's \"q\" \\ {}");
    String_ s = read(enc);
    EXPECT_EQ(fmt::format("{}", s), "it's \"q\" \\ {}");
    EXPECT_EQ(fmt::format("[{:>20}]", s), "[it's \"q\" \\ {}]");
    EXPECT_EQ(fmt::format("{:*^3}", read(encode_string(""))), "");
}

TEST(StringUnion, ClustersCountAndIndex) {
    const std::string s = "e\xCC\x81x";  // e + combining acute, x
    EXPECT_EQ(qel::various::grapheme_count(s), 2u);
    struct Case { std::int64_t index; std::optional<std::string_view> cluster; };
    const Case cases[] = {
        {0, "e\xCC\x81"}, {1, "x"}, {-1, "x"}, {-2, "e\xCC\x81"},
        {2, std::nullopt}, {5, std::nullopt}, {-3, std::nullopt},
        {INT64_MIN, std::nullopt}, {INT64_MAX, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(string_cluster_at(s, c.index), c.cluster) << c.index;
    EXPECT_EQ(string_cluster_at("", 0), std::nullopt);
    EXPECT_EQ(kStringIndexOutOfRange, "string index out of range");
    // The cluster becomes a one-cluster string value of its own.
    EXPECT_EQ(encode_string(*string_cluster_at(s, -1)), (Bytes{17, 1, 'x'}));
}

TEST(StringUnion, ContainmentIsATestOnTheUtf8Bytes) {
    const std::string s = "e\xCC\x81x";
    EXPECT_TRUE(string_contains(s, "e"));       // inside a cluster
    EXPECT_TRUE(string_contains(s, "\xCC\x81x"));
    EXPECT_TRUE(string_contains(s, ""));
    EXPECT_TRUE(string_contains("", ""));
    EXPECT_FALSE(string_contains(s, "ex"));
    EXPECT_FALSE(string_contains("", "a"));
}
