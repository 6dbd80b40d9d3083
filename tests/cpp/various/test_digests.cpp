#include "various/digests.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using qel::various::base64;
using qel::various::blake3_hex;

namespace {
std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}
}  // namespace

TEST(Digests, Blake3KnownDigests) {
    EXPECT_EQ(blake3_hex(bytes_of("")), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
    EXPECT_EQ(blake3_hex(bytes_of("abc")), "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85");
}

TEST(Digests, Base64IsPaddedAndOnOneLine) {
    struct Case { std::string_view in, out; };
    for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foobar", "Zm9vYmFy"}}) {
        EXPECT_EQ(base64(bytes_of(c.in)), c.out) << c.in;
    }
    // Long inputs stay on one line (no line feed every 64 characters).
    const std::vector<std::uint8_t> long_input(300, 0xFF);
    const std::string text = base64(long_input);
    EXPECT_EQ(text.size(), 400u);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}
