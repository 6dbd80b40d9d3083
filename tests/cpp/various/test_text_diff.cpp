#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "various/text_diff.hpp"

using namespace qel::various::text_diff;

namespace {

std::size_t lcs_length(const std::vector<Token>& a, const std::vector<Token>& b) {
    std::vector<std::vector<std::size_t>> t(a.size() + 1, std::vector<std::size_t>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    return t[a.size()][b.size()];
}

// The unmarked tokens of both sides, in order; they must be equal for the diff to be valid.
std::size_t checked_common(const Diff& d, const std::vector<Token>& a, const std::vector<Token>& b) {
    std::vector<Token> ka, kb;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!d.removed[i]) ka.push_back(a[i]);
    for (std::size_t j = 0; j < b.size(); ++j)
        if (!d.added[j]) kb.push_back(b[j]);
    EXPECT_EQ(ka, kb);
    return ka.size();
}

std::vector<Token> random_tokens(std::mt19937& rng, std::size_t n, Token alphabet) {
    std::vector<Token> v(n);
    for (auto& t : v) t = rng() % alphabet;
    return v;
}

}  // namespace

TEST(TextDiff, DiffsAreCommonSubsequencesAndTheMinimalOneIsLongest) {
    std::mt19937 rng(5);
    for (int round = 0; round < 400; ++round) {
        const Token alphabet = 1 + rng() % 6;
        const auto a = random_tokens(rng, rng() % 30, alphabet), b = random_tokens(rng, rng() % 30, alphabet);
        EXPECT_EQ(checked_common(myers_diff(a, b, true), a, b), lcs_length(a, b));
        checked_common(myers_diff(a, b), a, b);
        checked_common(histogram_diff(a, b, alphabet), a, b);
    }
}

TEST(TextDiff, HunksPairTheRemovedAndAddedRuns) {
    const std::vector<Token> a{0, 1, 2, 3, 4}, b{0, 9, 2, 4, 8};
    const auto h = hunks(myers_diff(a, b, true));
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ((std::vector<std::size_t>{h[0].before_start, h[0].before_end, h[0].after_start, h[0].after_end}),
              (std::vector<std::size_t>{1, 2, 1, 2}));
    EXPECT_EQ((std::vector<std::size_t>{h[1].before_start, h[1].before_end, h[1].after_start, h[1].after_end}),
              (std::vector<std::size_t>{3, 4, 3, 3}));
    EXPECT_EQ((std::vector<std::size_t>{h[2].before_start, h[2].before_end, h[2].after_start, h[2].after_end}),
              (std::vector<std::size_t>{5, 5, 4, 5}));
    EXPECT_TRUE(hunks(myers_diff(a, a)).empty());
}

TEST(TextDiff, ALargeRegionThatDiffersThroughoutStaysValid) {
    // Without a bound on its cost the search would take about N·D steps here.
    std::mt19937 rng(9);
    std::vector<Token> a(1 << 15, 7), b(1 << 15, 7);
    const auto ma = random_tokens(rng, 1 << 16, 256), mb = random_tokens(rng, 1 << 16, 256);
    a.insert(a.begin() + (1 << 14), ma.begin(), ma.end());
    b.insert(b.begin() + (1 << 14), mb.begin(), mb.end());
    checked_common(myers_diff(a, b), a, b);
}

TEST(TextDiff, IndentHeuristicSlidesARunToTheBlockBoundary) {
    // An inserted function between two others: the run could start at either blank line; it is
    // placed so that it ends after a blank line and before the next unindented line.
    std::vector<std::string_view> a{"f() {\n", "  x\n", "}\n", "\n", "h() {\n", "}\n"};
    std::vector<std::string_view> b{"f() {\n", "  x\n", "}\n", "\n", "g() {\n", "}\n", "\n", "h() {\n", "}\n"};
    const Interned t = intern(a, b);
    Diff d = histogram_diff(t.a, t.b, t.count);
    indent_heuristic(d, a, b);
    checked_common(d, t.a, t.b);
    std::vector<std::uint8_t> expected{0, 0, 0, 0, 1, 1, 1, 0, 0};
    EXPECT_EQ(d.added, expected);
}

TEST(TextDiff, LineDiffListsLeftOnlyLinesFirst) {
    const auto items = line_diff("a\nb\nc\n", "a\nX\r\nc");
    std::vector<std::pair<Side, std::string>> got;
    for (const auto& i : items) got.emplace_back(i.side, std::string(i.line));
    EXPECT_EQ(got, (std::vector<std::pair<Side, std::string>>{
                       {Side::Both, "a"}, {Side::LeftOnly, "b"}, {Side::RightOnly, "X"}, {Side::Both, "c"}}));
    EXPECT_TRUE(line_diff("", "").empty());
}
