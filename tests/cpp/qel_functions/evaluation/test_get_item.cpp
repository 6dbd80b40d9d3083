#include "qel_functions/evaluation/get_item.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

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
