#include "various/graphemes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "kit/panic.hpp"

using namespace qel::various;

namespace {

const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // man ZWJ woman ZWJ girl

}  // namespace

TEST(Graphemes, CountsExtendedClusters) {
    struct Case { std::string text; std::size_t count; };
    const Case cases[] = {
        {"", 0},
        {"e\xCC\x81", 1},                       // letter + combining acute
        {"e\xCC\x81x", 2},
        {"\r\n", 1},
        {"\n\r", 2},
        {kFamily, 1},
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 2},  // two flags
        {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 1},                           // conjoining jamo
        {"a\xE0\xA4\xBF", 1},                                                  // spacing mark (extended rule)
        {std::string(300, 'a'), 300},
    };
    for (const auto& c : cases) EXPECT_EQ(grapheme_count(c.text), c.count) << c.text;
}

TEST(Graphemes, ClustersAndBoundaries) {
    const std::string text = "e\xCC\x81x\r\n" + kFamily;
    auto clusters = grapheme_clusters(text);
    ASSERT_EQ(clusters.size(), 4u);
    EXPECT_EQ(clusters[0], "e\xCC\x81");
    EXPECT_EQ(clusters[1], "x");
    EXPECT_EQ(clusters[2], "\r\n");
    EXPECT_EQ(clusters[3], kFamily);
    EXPECT_EQ(grapheme_boundaries(text), (std::vector<std::size_t>{0, 3, 4, 6, text.size()}));
    EXPECT_EQ(grapheme_boundaries(""), (std::vector<std::size_t>{0}));
    EXPECT_TRUE(grapheme_clusters("").empty());
}

// Long texts are segmented in pieces cut only where a boundary is certain; the pieces must not
// change where the boundaries fall.
TEST(Graphemes, SegmentedWalkFindsTheSameBoundaries) {
    std::string text;
    for (int i = 0; i < 20; ++i) text += "ab\r\nc e\xCC\x81\xCC\x82" + kFamily + "x\x01y";
    std::vector<std::size_t> whole = grapheme_boundaries(text);
    for (std::size_t max : {25u, 32u, 64u, 1000u}) {
        std::vector<std::size_t> got{0};
        GraphemeBreaks breaks(text, max);
        while (auto b = breaks.next()) got.push_back(*b);
        EXPECT_EQ(got, whole) << "segments of " << max;
    }
}

TEST(Graphemes, TextWithoutACertainBreakCannotBeSegmentedInPieces) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "\xC3\xA9";
    try {
        GraphemeBreaks breaks(text, 3);
        while (breaks.next()) {
        }
        FAIL() << "no panic";
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "text too long to segment into grapheme clusters: no safe break within 3 bytes");
    }
}

TEST(Graphemes, NestedWalksOnOneThreadAreIndependent) {
    GraphemeBreaks outer("ab");
    EXPECT_EQ(outer.next(), 1u);
    EXPECT_EQ(grapheme_count("xyz"), 3u);  // borrows another iterator meanwhile
    EXPECT_EQ(outer.next(), 2u);
    EXPECT_EQ(outer.next(), std::nullopt);
    EXPECT_EQ(outer.next(), std::nullopt);
}

// Offsets found by walking agree with the collected boundaries, on ASCII-only text (counted
// without the segmentation library) as on any other.
TEST(Graphemes, OffsetsByWalkingAgreeWithTheBoundaries) {
    const std::string texts[] = {"", "a", "ab\r\ncd\r\r\n\n", "\r\n\r\n", "x\x7F\x01y", "e\xCC\x81x\r\n" + kFamily + "z",
                                 "\r" + kFamily + "\n"};
    for (const std::string& t : texts) {
        const std::vector<std::size_t> bounds = grapheme_boundaries(t);
        const std::size_t count = bounds.size() - 1;
        EXPECT_EQ(grapheme_count(t), count) << t;
        for (std::size_t first = 0; first <= count; ++first)
            for (std::size_t last = first; last <= count; ++last) {
                auto span = grapheme_offsets(t, first, last);
                ASSERT_TRUE(span) << t << " " << first << " " << last;
                EXPECT_EQ(*span, std::pair(bounds[first], bounds[last])) << t << " " << first << " " << last;
            }
        EXPECT_FALSE(grapheme_offsets(t, count, count + 1)) << t;
    }
}
