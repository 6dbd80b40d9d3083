#include "various/bytes_to_qel_value.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace qel::various;
using namespace qel::layout_types;
using Bytes = std::vector<std::uint8_t>;

TEST(LayoutDecoder, RefusesWhatNoLayoutHolds) {
    struct Case { Bytes bytes; std::string error; };
    Bytes long_string_lie = {19};
    for (int k = 0; k < 8; ++k) long_string_lie.push_back(k == 5 ? 1 : 0);  // claims 2^40 bytes
    const Case cases[] = {
        {{}, "Qel value is empty"},
        {{3}, "Unknown Qel value header byte: 3"},
        {{57, 0}, "Unknown Qel value header byte: 57"},
        {{255}, "StoredElsewhere cannot be decoded from serialized Qel bytes"},
        {{70, 99}, "Unknown second Qel value header byte for first byte 70: Some(99)"},
        {{70}, "Unknown second Qel value header byte for first byte 70: None"},
        {{40, 1}, "Array1 claims 3 bytes, received 2"},
        {{40}, "Array1 requires at least 2 bytes, received 1"},
        {{41, 1, 0, 0}, "Array2 requires at least 9 bytes, received 4"},
        // Length fields that claim more than was given are refused, not trusted.
        {long_string_lie, "StringLong claims 1099511627785 bytes, received 9"},
        {{17, 4, 'a'}, "StringShort claims 6 bytes, received 3"},
        {{18, 1}, "StringMedium requires at least 3 bytes, received 2"},
        {{10, 1, 2}, "Int32 requires at least 5 bytes, received 3"},
        {{48, 40, 9, 7, 0}, "Array1 claims 11 bytes, received 4"},  // a wrapper's nested value
        {{48}, "UnionType requires at least 2 bytes, received 1"},
        {{42, 16, 5, 0, 0, 0, 0, 0}, "Array3 claims 5 bytes, less than its own header"},
        {{73, 0}, "not yet implemented"},
    };
    for (const auto& c : cases) {
        auto r = decode_qel_value_layout(c.bytes);
        ASSERT_FALSE(r.has_value()) << c.error;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(LayoutDecoder, InlineLayoutsNeedNoShelf) {
    Bytes b = {10, 7, 0, 0, 0, 99};  // a trailing byte is ignored
    auto r = decode_qel_value_layout(b);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->variant_number, 133);
    EXPECT_EQ(r->to_bytes().size(), 5u);
}

TEST(LayoutDecoder, CopiesPointerLayoutsWithTheTrailingBytes) {
    Bytes b = {17, 2, 'h', 'i', 0xEE};
    auto r = decode_qel_value_layout(b);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->variant(), Any0Variant::StringShort);
    EXPECT_NE(*r->ptr_to_data(), b.data());
    EXPECT_EQ(r->to_bytes().size(), 4u);
    EXPECT_EQ((*r->ptr_to_data())[4], 0xEE);  // copied along, ignored
}
