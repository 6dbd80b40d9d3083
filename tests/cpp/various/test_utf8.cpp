#include "various/utf8.hpp"

#include <gtest/gtest.h>

using namespace qel::various;

TEST(Utf8, LossyCopyReplacesEachMaximalIllFormedPart) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case { std::string in, out; bool valid; };
    const Case cases[] = {
        {"", "", true},
        {"caf\xC3\xA9 \xF0\x9F\x8D\x83", "caf\xC3\xA9 \xF0\x9F\x8D\x83", true},
        {"\xFF", R, false},
        {"a\xE2\x82", "a" + R, false},                  // cut short: one replacement
        {"a\xF0\x9F\x8Dz", "a" + R + "z", false},
        {"\xED\xA0\x80", R + R + R, false},             // surrogate: no well-formed prefix
        {"\xC0\xAF", R + R, false},                     // overlong
        {"\xF4\x90\x80\x80", R + R + R + R, false},     // beyond U+10FFFF
        {std::string("\0x", 2), std::string("\0x", 2), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
        EXPECT_EQ(is_valid_utf8(c.in), c.valid) << c.in;
        EXPECT_EQ(is_valid_utf8_short(c.in), c.valid) << c.in;
    }
}

// ASCII runs are passed over in blocks of 16 and 8: a fault is still found wherever it falls in
// or after a block, and a character split across a block's edge is still read whole.
TEST(Utf8, FaultsAtEveryPlaceAroundAsciiBlocks) {
    for (std::size_t at = 0; at < 40; ++at) {
        for (std::size_t total : {at + 1, at + 5, std::size_t{48}}) {
            if (total <= at) continue;
            std::string s(total, 'a');
            s[at] = '\xff';
            EXPECT_FALSE(is_valid_utf8(s)) << at << " " << total;
            EXPECT_FALSE(is_valid_utf8_short(s)) << at << " " << total;
            std::string t(total + 1, 'a');
            t[at] = '\xc3';  // "é": two bytes, possibly across a block's edge
            t[at + 1] = '\xa9';
            EXPECT_TRUE(is_valid_utf8(t)) << at << " " << total;
            EXPECT_TRUE(is_valid_utf8_short(t)) << at << " " << total;
            t[at + 1] = 'a';  // a lead byte without its continuation
            EXPECT_FALSE(is_valid_utf8(t)) << at << " " << total;
        }
    }
}
