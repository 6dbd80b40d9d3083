#include "layout_types/header_codes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/panic.hpp"

using namespace qel::layout_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

std::string panic_text(const Bytes& b) {
    try {
        size_of_qelvalue_at_ptr(b.data());
    } catch (const qel::Panic& p) {
        return p.what();
    }
    return "<no panic>";
}

Bytes with_le(Bytes head, std::uint64_t v, int width, std::size_t pad = 0) {
    for (int i = 0; i < width; ++i) head.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    head.resize(head.size() + pad, 0);
    return head;
}

}  // namespace

TEST(HeaderCodes, SizesFromHandBuiltBytes) {
    struct Case { const char* what; Bytes bytes; std::size_t size; };
    Bytes fx_entity = {69, 45};
    fx_entity.resize(17, 0xAB);  // type token and platonic UID
    fx_entity.push_back(36);
    fx_entity.push_back(10);
    fx_entity.resize(fx_entity.size() + 10, 0);
    Bytes local_name_fields = {46, 0, 0, 0, 0, 0, 0, 17, 3, 'a', 'b', 'c', 36, 0};
    Bytes plus_local_name_fields = {84, 19, 0, 0, 0, 0, 0, 0, 0, 17, 1, 'x', 40, 0};
    const Case cases[] = {
        {"Nil", {7, 0}, 2},
        {"empty StringShort", {17, 0}, 2},
        {"Int128", Bytes(17, 12), 17},
        {"StringMedium 65535", with_le({18}, 65535, 2, 65535), 65538},
        {"BytesMedium 65535", with_le({21}, 65535, 2, 65535), 65538},
        {"StringLong", with_le({19}, 4, 8, 4), 13},
        {"RODezivDatabaseState 81/20", with_le({81, 20}, 0, 0, 22), 24},
        {"DictDatabase 81/4", with_le({81, 4}, 0, 0, 10), 12},
        {"FXInstance > EntityUidFields > Dict1", fx_entity, 29},
        {"EntityLocalNameFields", local_name_fields, 14},
        {"PlusEntityLocalNameInstanceFields", plus_local_name_fields, 14},
        {"Array3 carries its whole size", with_le({42, 16}, 40, 6), 40},
        {"Query carries its whole size", with_le({111, 1}, 77, 4), 77},
        {"Graph2 size at offset 34", with_le(with_le({83, 2}, 0, 0, 32), 500, 6), 500},
        {"PngImage u32 payload", with_le({75, 3}, 100, 4), 106},
        {"Value u48 payload", with_le({6, 13}, 5, 6), 13},
        {"Decimal wraps a value", {92, 2, 10, 0, 0, 0, 0}, 7},
        {"Union around Array1", {48, 40, 3, 47, 0, 7}, 6},
    };
    for (const auto& c : cases) EXPECT_EQ(size_of_qelvalue_at_ptr(c.bytes.data()), c.size) << c.what;
}

TEST(HeaderCodes, SizerFailures) {
    struct Case { Bytes bytes; std::string text; };
    const Case cases[] = {
        {{57, 0}, "💥 Unknown header code in size_of_qelvalue_at_ptr 💥"},
        {{58, 0}, "💥 Unknown header code in size_of_qelvalue_at_ptr 💥"},
        {{2, 5}, "💥 Unknown header code in size_of_qelvalue_at_ptr 💥"},
        {{4, 0}, "💥 Unknown header code in size_of_qelvalue_at_ptr 💥"},
        {{200, 0}, "💥 Unknown header code in size_of_qelvalue_at_ptr 💥"},
        {{47, 4}, "💥 Unknown second byte as header in size_of_qelvalue_at_ptr 💥"},
        {{81, 21}, "💥 Unknown second byte as header in size_of_qelvalue_at_ptr 💥"},
        {{255, 0}, "💥 The case 'StoredElsewhere' should never be reached in size_of_qelvalue_at_ptr 💥"},
        {{73, 0}, "not yet implemented"},
        {{78, 1}, "not yet implemented"},
    };
    for (const auto& c : cases) EXPECT_EQ(panic_text(c.bytes), c.text) << int(c.bytes[0]);
}

TEST(HeaderCodes, Conversions) {
    EXPECT_EQ(header_code_try_from(255).value(), HeaderCode::StoredElsewhere);
    EXPECT_EQ(header_code_try_from(57).value(), HeaderCode::EntityUidGRef);
    EXPECT_EQ(header_code_try_from(17).value(), HeaderCode::StringShort);
    EXPECT_FALSE(header_code_try_from(2).has_value());
    EXPECT_FALSE(header_code_try_from(42).has_value());  // a family byte
    EXPECT_FALSE(header_code_try_from(4).has_value());

    EXPECT_EQ(to_header_code(255), kNoHeaderCode);
    EXPECT_EQ(to_header_code(2), static_cast<std::uint8_t>(HeaderCode::SpaceU8));
    EXPECT_EQ(to_header_code(58), 58);
    EXPECT_EQ(to_header_code(81), kNoHeaderCode);

    EXPECT_EQ(header_code2_try_from(81, 20).value(), HeaderCode2::RODezivDatabaseState);
    EXPECT_EQ(header_code2_try_from(47, 0).value(), HeaderCode2::LayoutTypeHeader1Byte);
    EXPECT_FALSE(header_code2_try_from(81, 21).has_value());
    EXPECT_EQ(static_cast<std::uint16_t>(HeaderCode2::Array3), 42 + 256 * 16);
    EXPECT_FALSE(to_header_code2(47, 4).has_value());
}

TEST(HeaderCodes, Names) {
    EXPECT_EQ(header_code1_to_type_name(17), "StringShort");
    EXPECT_EQ(header_code1_to_type_name(57), "EntityUidGRef");
    EXPECT_EQ(header_code1_to_type_name(58), "EntityLocalIDGRef");
    EXPECT_EQ(header_code1_to_type_name(255), "StoredElsewhere");
    EXPECT_EQ(header_code2_to_type_name(81, 20), "RODezivDatabaseState");
    EXPECT_EQ(header_code2_to_type_name(6, 13), "Value");
    try {
        header_code2_to_type_name(47, 9);
        FAIL();
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "💥💥 We should never land here in 'layout_type_name' 💥💥");
    }
}

TEST(HeaderCodes, FillerBlocks) {
    Bytes u8ok = {2, 2}, u8bad = {2, 1};
    Bytes u64ok = with_le({3}, 9, 8), u64bad = with_le({3}, 8, 8);
    EXPECT_EQ(filler_block_size(Bytes{1}.data()), 1u);
    EXPECT_EQ(filler_block_size(u8ok.data()), 2u);
    EXPECT_EQ(filler_block_size(u64ok.data()), 9u);
    EXPECT_THROW(filler_block_size(u8bad.data()), qel::Panic);
    try { filler_block_size(u64bad.data()); FAIL(); } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "invalid SpaceU64 block size: 8");
    }
    try { filler_block_size(u8bad.data()); FAIL(); } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "invalid SpaceU8 block size: 1");
    }
}

TEST(LayoutCatalogue, TablesAgree) {
    EXPECT_EQ(kLayouts.size(), 158u);
    EXPECT_EQ(kHeaderCode2Count, 92u);
    int inline_count = 0;
    for (std::size_t v = 0; v < kLayouts.size(); ++v) {
        const auto& l = kLayouts[v];
        std::uint8_t back = l.two_byte ? variant_of_header2(l.header0, l.header1) : kVariantOfHeader1[l.header0];
        EXPECT_EQ(back, v) << l.name;
        inline_count += l.inline_size != 0;
    }
    EXPECT_EQ(inline_count, 45);
    EXPECT_EQ(kLayouts[0].name, "FlacSound");
    EXPECT_EQ(kLayouts[157].name, "MultiIndexTable");
    EXPECT_EQ(kKindCount, 64u);
    // Distinct orders stay distinct: the Int_ handle order is not the Int constant's order.
    EXPECT_EQ(kIntMembers[0], Any0Variant::Int8);
    EXPECT_EQ(kNamedUnions[0].constant, "Int");
    EXPECT_EQ(kNamedUnions[0].members[0], Any0Variant::Int32);
    EXPECT_EQ(kTypeMembers.size(), 49u);
    EXPECT_EQ(kTypeMembers[0], Any0Variant::PlusRelationTripleType);
    EXPECT_EQ(kNamedUnions[13].constant, "Type");
    EXPECT_EQ(kNamedUnions[13].members[0], Any0Variant::StartsWith);
    EXPECT_EQ(kNamedUnions[17].count, 158u);
}

TEST(LayoutCatalogue, KindOfEveryLayout) {
    EXPECT_EQ(kKindOfVariant[static_cast<int>(Any0Variant::Int32)], Any1Variant::Int);
    EXPECT_EQ(kKindOfVariant[static_cast<int>(Any0Variant::FType)], Any1Variant::Type);
    EXPECT_EQ(kKindOfVariant[static_cast<int>(Any0Variant::FsType)], Any1Variant::FsType);
    EXPECT_EQ(kKindOfVariant[static_cast<int>(Any0Variant::StringMedium)], Any1Variant::String);
    EXPECT_EQ(kKindOfVariant[static_cast<int>(Any0Variant::Nil)], Any1Variant::Nil);
}
