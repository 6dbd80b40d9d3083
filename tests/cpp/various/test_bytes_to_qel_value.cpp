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

TEST(LayoutDecoder, NestedLengthFieldsAreCheckedToo) {
    auto bytes_long_claiming = [](std::uint64_t claim) {
        Bytes b = {22};
        for (int k = 0; k < 8; ++k) b.push_back(static_cast<std::uint8_t>(claim >> (8 * k)));
        return b;
    };
    auto array1_of = [](const Bytes& payload) {
        Bytes b = {40, static_cast<std::uint8_t>(payload.size())};
        b.insert(b.end(), payload.begin(), payload.end());
        return b;
    };
    struct Case { const char* what; Bytes bytes; std::string error; };
    const Case cases[] = {
        {"an array element that claims more than its array holds", array1_of(bytes_long_claiming(std::uint64_t{1} << 44)),
         "BytesLong claims 17592186044425 bytes, received 9"},
        {"a key inside a dict inside an array", array1_of({36, 3, 17, 9, 'a'}), "StringShort claims 11 bytes, received 3"},
        {"a filler block that runs past its array", array1_of({2, 9, 0}), "space block exceeds array boundary"},
        {"a union type's member list", {48, 40, 2, 17, 5}, "StringShort claims 7 bytes, received 2"},
        {"an element of a wrapper's content", {6, 13, 3, 0, 0, 0, 0, 0, 40, 1, 7}, "Nil claims 2 bytes, received 1"},
    };
    for (const auto& c : cases) {
        auto r = decode_qel_value_layout(c.bytes);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error(), c.error) << c.what;
    }
    // Well-formed nesting of any depth is accepted, and long wrapper chains cost no more than their length.
    Bytes deep = {40, 0};
    for (int i = 0; i < 100; ++i) deep = array1_of(deep.size() <= 255 ? deep : Bytes{40, 0});
    EXPECT_TRUE(decode_qel_value_layout(deep));
    Bytes chain;  // complement types, each wrapping the next, around a layout type object
    for (int i = 0; i < 100000; ++i) chain.insert(chain.end(), {70, 4});
    chain.insert(chain.end(), {47, 0, 11});
    EXPECT_TRUE(decode_qel_value_layout(chain));
    // A union type holds an array of types, never another union's bare bytes.
    Bytes unions(200000, 48);
    unions.push_back(40);
    unions.push_back(0);
    EXPECT_EQ(decode_qel_value_layout(unions).error(), "the members must be an array of types, not UnionType");
}
