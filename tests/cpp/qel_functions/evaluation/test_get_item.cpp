#include "qel_functions/evaluation/get_item.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <vector>

#include "union_types/type_bytes.hpp"
#include "union_types/type_string.hpp"

using namespace qel::qel_functions::evaluation;

TEST(GetItem, StringIndexSelectsACodePoint) {
    const std::string s = "e\xCC\x81x\xF0\x9F\x8D\x83";  // e, combining acute, x, leaf
    struct Case { std::int64_t index; std::optional<std::string_view> out; };
    const Case cases[] = {
        {0, "e"}, {1, "\xCC\x81"}, {2, "x"}, {3, "\xF0\x9F\x8D\x83"}, {-1, "\xF0\x9F\x8D\x83"}, {-4, "e"},
        {4, std::nullopt}, {-5, std::nullopt}, {INT64_MIN, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(string_code_point_at(s, c.index), c.out) << c.index;
    EXPECT_EQ(string_code_point_at("", 0), std::nullopt);
}

TEST(GetItem, BytesIndexSelectsAByteOrNamesTheMiss) {
    const std::vector<std::uint8_t> b = {1, 2, 3};
    EXPECT_EQ(bytes_nth(b, 0), 1);
    EXPECT_EQ(bytes_nth(b, -1), 3);
    EXPECT_EQ(bytes_nth(b, -3), 1);
    EXPECT_EQ(bytes_nth(b, 3).error().message("B"), "index 3 out of bounds in `nth` for Bytes: B (has 3 bytes)");
    EXPECT_EQ(bytes_nth(b, -4).error().message("B"), "index out of bounds in `nth` for Bytes: B with negative index -4");
    EXPECT_EQ(bytes_nth({}, INT64_MIN).error().index, INT64_MIN);
}

TEST(GetItem, IntegerKeysOfAnyWidthOnStringsAndBytes) {
    using qel::layout_types::Any0_;
    auto text = qel::layout_types::to_any0(qel::layout_types::String_::new_("e\xCC\x81x"));
    auto int8 = [](std::int8_t i) {
        Any0_ a{};
        a.variant_number = static_cast<std::uint8_t>(qel::layout_types::Any0Variant::Int8);
        a.handle[0] = 9;
        a.handle[1] = static_cast<std::uint8_t>(i);
        return a;
    };
    // A code point, not a cluster.
    auto one = get_item(text, int8(1));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->narrow<qel::layout_types::String_>()->as_str(), "\xCC\x81");
    EXPECT_EQ(get_item(text, int8(3)).error(), "string index out of range");
    const std::vector<std::uint8_t> payload = {5, 6, 7};
    auto blob = qel::layout_types::to_any0(qel::union_types::to_Bytes(payload));
    auto last = get_item(blob, int8(-1));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->variant(), qel::layout_types::Any0Variant::BytesShort);
    EXPECT_EQ(last->to_bytes().size(), 3u);
    EXPECT_EQ(last->to_bytes()[2], 7);
}
