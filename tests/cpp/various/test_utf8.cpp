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
    }
}
