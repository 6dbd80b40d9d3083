#include "qel_functions/strings/slice_string.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "kit/panic.hpp"

using namespace qel::qel_functions::strings;

namespace {

const std::string kText = "e\xCC\x81xyz";  // four clusters: é (two code points), x, y, z
const std::string kE = "e\xCC\x81";

}  // namespace

TEST(SliceString, StartAndEndAreNormalisedOverClusters) {
    struct Case { std::int64_t start, end; std::string out; };
    const Case cases[] = {
        {1, 3, "xy"},
        {0, 1, kE},
        {5, 2, ""},
        {-2, INT64_MAX, "yz"},
        {-100, 2, kE + "x"},
        {0, -1, kE + "xy"},
        {4, 4, ""},
        {INT64_MIN, INT64_MAX, kText},
    };
    for (const auto& c : cases) EXPECT_EQ(slice_string(kText, c.start, c.end), c.out) << c.start << ":" << c.end;
    EXPECT_EQ(slice_string("", -1, 5), "");
}

// Start, stop and step as the interpreter's slice normalisation gives them for 4 clusters.
TEST(SliceString, StepsWalkClustersAsPythonSlicesDo) {
    struct Case { std::int64_t start, stop, step; std::string out; };
    const Case cases[] = {
        {0, 4, 1, kText},           // [:]
        {0, 4, 2, kE + "y"},        // [::2]
        {3, -1, -1, "zyx" + kE},    // [::-1]: the cluster stays whole
        {1, -1, -2, "x"},           // [1::-2]
        {3, 0, -2, "zx"},           // [:0:-2]
        {1, 3, 1, "xy"},
        {2, 1, 1, ""},
        {0, 4, INT64_MAX, kE},
        {3, -1, -INT64_MAX, "z"},
        {3, -1, INT64_MIN, "z"},
        {100, -100, -1, "zyx" + kE},  // out-of-range bounds select only existing clusters
    };
    for (const auto& c : cases)
        EXPECT_EQ(slice_string_stepped(kText, c.start, c.stop, c.step), c.out) << c.start << ":" << c.stop << ":" << c.step;
}

TEST(SliceString, ResultTakesTheNarrowestLayout) {
    const std::string text(300, 'a');
    EXPECT_EQ(slice_string_encoded(text, 0, 300, 1)[0], 18);
    std::vector<std::uint8_t> ten{17, 10};
    ten.insert(ten.end(), 10, 'a');
    EXPECT_EQ(slice_string_encoded(text, 0, 10, 1), ten);
    EXPECT_EQ(slice_string_encoded(text, 0, 300, 2).size(), 2u + 150u);
    EXPECT_EQ(slice_string_encoded(kText, 3, -1, -1)[1], 6);
}

TEST(SliceString, ZeroStepIsABrokenInvariant) {
    try {
        slice_string_stepped(kText, 0, 4, 0);
        FAIL() << "no panic";
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "slice step cannot be zero");
    }
}
