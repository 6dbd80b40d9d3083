#include "union_types/type_bytes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/any0.hpp"
#include "layout_types/bytes_long.hpp"
#include "layout_types/bytes_medium.hpp"
#include "layout_types/bytes_short.hpp"

using namespace qel::layout_types;
using namespace qel::union_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes_ read(const Bytes& encoding) { return *qel_value_from_pointer_no_copy(encoding.data()).narrow<Bytes_>(); }

}  // namespace

TEST(BytesLayouts, NarrowestLayoutByLength) {
    struct Case { std::size_t n; std::uint8_t header; BytesMember member; std::size_t size; };
    const Case cases[] = {
        {0, 20, BytesMember::BytesShort, 2},
        {255, 20, BytesMember::BytesShort, 257},
        {256, 21, BytesMember::BytesMedium, 259},
        {65535, 21, BytesMember::BytesMedium, 65538},
        {65536, 22, BytesMember::BytesLong, 65545},
    };
    for (const auto& c : cases) {
        Bytes data(c.n, 7);
        if (c.n) data.back() = 9;
        Bytes enc = encode_bytes(data);
        ASSERT_EQ(enc.size(), c.size) << c.n;
        EXPECT_EQ(enc[0], c.header);
        EXPECT_EQ(size_of_qelvalue_at_ptr(enc.data()), c.size);
        Bytes_ b = read(enc);
        EXPECT_EQ(b.which(), c.member);
        ValueBytes got = b.data_as_bytes();
        EXPECT_EQ(Bytes(got.begin(), got.end()), data);
    }
}

TEST(BytesLayouts, ConstructorsRefusePayloadsTooLongForTheirLengthField) {
    EXPECT_EQ(encode_bytes_short(Bytes(256)).error(), "BytesShort cannot store strings longer than 255");
    EXPECT_EQ(encode_bytes_medium(Bytes(65536)).error(), "BytesMedium cannot store strings longer than 65535");
    EXPECT_EQ(*encode_bytes_medium(Bytes{}), (Bytes{21, 0, 0}));
    EXPECT_EQ(*encode_bytes_short(Bytes{0x61, 0x62}), (Bytes{20, 2, 0x61, 0x62}));
    EXPECT_EQ(encode_bytes_long(Bytes{1}), (Bytes{22, 1, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(encode_bytes_long(Bytes(65536)).size(), 65545u);
    // Results of slicing and concatenation skip the medium layout.
    EXPECT_EQ(encode_bytes_short_or_long(Bytes(255))[0], 20);
    EXPECT_EQ(encode_bytes_short_or_long(Bytes(256))[0], 22);
    EXPECT_EQ(encode_bytes_short_or_long(Bytes(70000))[0], 22);
}

TEST(BytesLayouts, TextFormEscapesQuotesBackslashAndBytesOutsidePrintableAscii) {
    struct Case { Bytes data; std::string text; };
    const Case cases[] = {
        {{}, "b''"},
        {{0x00, 0x09, 0x41, 0x22, 0x27, 0x5C, 0x7F, 0xFF}, R"(b'\x00\x09A\"\'\\\x7f\xff')"},
        {{0x00, 0x09, 0x41, 0x7F, 0x80, 0xFF, 0x22}, R"(b'\x00\x09A\x7f\x80\xff\"')"},
        {{0x61, 0x00, 0xFF}, R"(b'a\x00\xff')"},
        {{0x20, 0x7E, 0x1F, 0x0A}, R"(b' ~\x1f\x0a')"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_bytes_literal(c.data), c.text);
        // Every layout prints the same form, never on several lines.
        const Bytes encodings[] = {*encode_bytes_short(c.data), *encode_bytes_medium(c.data), encode_bytes_long(c.data)};
        for (const Bytes& enc : encodings) EXPECT_EQ(read(enc).pretty_print(3, true), std::make_pair(c.text, false));
        EXPECT_EQ(BytesMedium_::at(encodings[1].data()).pretty_print(0, false).first, c.text);
    }
}

TEST(BytesLayouts, PrintingAnotherLayoutsBytesIsABrokenInvariant) {
    const Bytes short_enc = *encode_bytes_short(Bytes{1});
    try {
        BytesMedium_::at(short_enc.data()).pretty_print(0, false);
        FAIL() << "no panic";
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "BytesMedium_::pretty_print: header code 20 is not 21");
    }
}
