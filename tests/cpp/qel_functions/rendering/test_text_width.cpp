#include "qel_functions/rendering/text_width.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qel::qel_functions::rendering;

TEST(TextWidth, ColumnsPerClusterFollowTheFixedTable) {
    struct Case {
        std::string text;
        std::uint64_t columns;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\u65e5\u672c", 4},                  // two ideographs
        {"e\u0301", 1},                       // a combining accent joins its letter
        {"\U0001F44D\U0001F3FD", 2},          // thumbs up with a skin tone: one cluster
        {"\u2713", 2},                        // check mark, inside the symbol range
        {"\u2605", 2},
        {"\u2764", 2},
        {"\u4DC0", 2},
        {"\uFF21", 1},                        // fullwidth A lies outside every wide range
        {"\u231A", 1},
        {"\U00020000", 1},
        {"\u2500\u2588\u2591", 3},            // box drawing and blocks are narrow
        {"a\u302A", 2},                      // a wide combining mark widens its cluster ...
        {"\u2500\u302A", 1},                 // ... unless the cluster starts with box drawing
        {"\x1b[31m", 5},                      // escape sequences are not interpreted
        {"\t\r\n", 2},                        // "\r\n" is one cluster
        {"\u1100", 2}, {"\u115F", 2}, {"\u1160", 1},
        {"\u25FF", 1}, {"\u2600", 2}, {"\u27BF", 2}, {"\u27C0", 1},
        {"\u2E7F", 1}, {"\u2E80", 2}, {"\u9FFF", 2}, {"\uA000", 1},
        {"\uABFF", 1}, {"\uAC00", 2}, {"\uD7AF", 2}, {"\uD7B0", 1},
        {"\uF8FF", 1}, {"\uF900", 2}, {"\uFAFF", 2}, {"\uFB00", 1},
        {"\uFE0F", 1}, {"\uFE10", 2}, {"\uFE1F", 2}, {"\uFE20", 1},
        {"\U0001F1DF", 1}, {"\U0001F1E0", 2}, {"\U0001F1FF", 2},
        {"\U0001F2FF", 1}, {"\U0001F300", 2}, {"\U0001FAFF", 2}, {"\U0001FB00", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(visible_length(c.text), c.columns) << c.text;
}

TEST(TextWidth, PadAndClipWorkInColumns) {
    EXPECT_EQ(pad_to_visible_width("abc", 2), "abc");
    EXPECT_EQ(pad_to_visible_width("\u65e5", 4), "\u65e5  ");
    EXPECT_EQ(clip_to_visible_width("\u65e5\u672c\u8a9e", 5), "\u65e5\u672c");
    EXPECT_EQ(fit_to_visible_width("\u65e5\u672c\u8a9e", 5), "\u65e5\u672c ");
    EXPECT_EQ(clip_to_visible_width("abc", 0), "");
    EXPECT_EQ(clip_to_visible_width("e\u0301x", 1), "e\u0301");   // never inside a cluster
    EXPECT_EQ(fit_to_visible_width("ab", 4), "ab  ");
}

TEST(TextWidth, TheTwoLineRules) {
    using L = std::vector<std::string_view>;
    EXPECT_EQ(split_line_feeds(""), L{""});
    EXPECT_EQ(split_line_feeds("a\n"), (L{"a", ""}));
    EXPECT_EQ(split_line_feeds("a\r\nb"), (L{"a\r", "b"}));
    EXPECT_EQ(iterate_lines(""), L{});
    EXPECT_EQ(iterate_lines("a\n"), L{"a"});
    EXPECT_EQ(iterate_lines("a\r\nb\rc\n\nd"), (L{"a", "b\rc", "", "d"}));
    EXPECT_EQ(max_line_width("ab\nabcd\n"), 4u);
    EXPECT_EQ(max_line_width(""), 0u);
}
