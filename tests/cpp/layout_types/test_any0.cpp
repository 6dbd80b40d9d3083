#include "layout_types/any0.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/panic.hpp"
#include "../test_values.hpp"

using namespace qel::layout_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

using test_values::panic_text;

const std::uint8_t* stored(const Any0_& a) { return *a.ptr_to_data(); }

}  // namespace

TEST(Any0, InlineLayoutsAreHeldInTheHandle) {
    const Bytes int32 = {10, 7, 0, 0, 0};
    for (Any0_ a : {qel_value_from_pointer_no_copy(int32.data()), qel_value_from_pointer(int32.data())}) {
        EXPECT_EQ(a.variant_number, 133);
        EXPECT_EQ(a.variant(), Any0Variant::Int32);
        EXPECT_FALSE(a.ptr_to_data().has_value());
        ValueBytes b = a.to_bytes();
        EXPECT_EQ(b.size(), 5u);
        EXPECT_EQ(b.data(), a.handle.data());
        EXPECT_EQ(Bytes(b.begin(), b.end()), int32);
    }
}

TEST(Any0, BorrowingReaderPointsAtTheGivenBytes) {
    const Bytes s = {17, 3, 'a', 'b', 'c'};
    Any0_ a = qel_value_from_pointer_no_copy(s.data());
    EXPECT_EQ(a.variant_number, 109);
    EXPECT_EQ(a.handle[0], 255);
    EXPECT_EQ(stored(a), s.data());
    EXPECT_EQ(a.to_bytes().size(), 5u);

    Bytes medium = {18, 0xFF, 0xFF};
    medium.resize(65538, 'x');
    EXPECT_EQ(qel_value_from_pointer_no_copy(medium.data()).to_bytes().size(), 65538u);

    const Bytes implicit = {73, 0, 0};
    Any0_ it = qel_value_from_pointer_no_copy(implicit.data());
    EXPECT_EQ(it.variant(), Any0Variant::ImplicitType);
    EXPECT_EQ(panic_text([&] { it.to_bytes(); }), "not yet implemented");
    EXPECT_EQ(panic_text([&] { qel_value_from_pointer(implicit.data()); }), "not yet implemented");
}

TEST(Any0, ReaderFailures) {
    struct Case { Bytes bytes; std::string copying, borrowing; };
    const Case cases[] = {
        {{57, 0}, "💥 Unknown header code in qel_value_from_pointer 💥",
         "💥 Unknown byte as header in qel_value_from_pointer: 57 💥"},
        {{2, 2}, "💥 Unknown header code in qel_value_from_pointer 💥",
         "💥 Unknown byte as header in qel_value_from_pointer: 2 💥"},
        {{47, 4}, "💥 Unknown second byte as header in qel_value_from_pointer 💥",
         "💥 Unknown second byte as header in qel_value_from_pointer: 4 💥"},
        {{81, 21}, "💥 Unknown second byte as header in qel_value_from_pointer 💥",
         "💥 Unknown second byte as header in qel_value_from_pointer 💥"},
        {{255, 0}, "💥 The case 'StoredElsewhere' should never be reached in qel_value_from_pointer 💥",
         "💥 The case 'StoredElsewhere' should never be reached in qel_value_from_pointer 💥"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(panic_text([&] { qel_value_from_pointer(c.bytes.data()); }), c.copying);
        EXPECT_EQ(panic_text([&] { qel_value_from_pointer_no_copy(c.bytes.data()); }), c.borrowing);
    }
}

TEST(Any0, NarrowingCopiesTheLayoutHandle) {
    const Bytes i64 = {11, 1, 2, 3, 4, 5, 6, 7, 8};
    Any0_ a = qel_value_from_pointer_no_copy(i64.data());
    auto i = a.to_Int();
    ASSERT_TRUE(i);
    EXPECT_EQ(i->which(), IntMember::Int64);
    EXPECT_EQ(Bytes(i->payload.begin(), i->payload.begin() + 9), i64);
    EXPECT_FALSE(a.to_Type());
    EXPECT_FALSE(a.to_Entity());

    const Bytes layout_type = {47, 0, 10};  // the type object of Int32
    auto t = qel_value_from_pointer_no_copy(layout_type.data()).to_Type_();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->member, 46);
    EXPECT_EQ(t->layout(), Any0Variant::LayoutTypeHeader1Byte);
    EXPECT_EQ(to_any0(*t).variant(), Any0Variant::LayoutTypeHeader1Byte);

    const Bytes fs_type = {6, 11};
    EXPECT_FALSE(qel_value_from_pointer_no_copy(fs_type.data()).to_Type());
    const Bytes f_type = {6, 10};
    EXPECT_TRUE(qel_value_from_pointer_no_copy(f_type.data()).to_Type());
}

TEST(Any0, IntoI64) {
    auto le = [](std::uint8_t code, unsigned __int128 v, int width) {
        Bytes b = {code};
        for (int k = 0; k < width; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        return b;
    };
    struct Case { Bytes bytes; std::optional<std::int64_t> want; };
    const unsigned __int128 two63 = (unsigned __int128)1 << 63;
    const Case cases[] = {
        {{9, 0xFF}, -1},
        {{79, 0xFF}, 255},
        {le(10, 0xFFFFFFFF, 4), -1},
        {le(13, 0xFFFFFFFF, 4), 4294967295},
        {le(14, two63 - 1, 8), INT64_MAX},
        {le(14, two63, 8), std::nullopt},
        {le(12, two63, 16), std::nullopt},
        {le(12, (unsigned __int128)(-(__int128)two63), 16), INT64_MIN},
        {{16, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, std::nullopt},  // a float is no integer
    };
    for (const auto& c : cases) EXPECT_EQ(into_i64(qel_value_from_pointer_no_copy(c.bytes.data())), c.want);
}

TEST(Any0, UnionHandlesGiveBackTheirBytes) {
    Bytes uid_op = {24};
    uid_op.resize(23, 0x5A);
    Any0_ op = qel_value_from_pointer_no_copy(uid_op.data());
    auto q = op.to_QelOp();
    ASSERT_TRUE(q);
    EXPECT_EQ(q->which(), QelOpMember::QelOpEmptyUID);
    ValueBytes qb = q->to_bytes();
    EXPECT_EQ(qb.size(), 23u);
    EXPECT_EQ(qb.data(), q->payload.data());  // inline: from inside the handle
    EXPECT_EQ(Bytes(qb.begin(), qb.end()), uid_op);

    const Bytes arr = {40, 4, 7, 0, 9, 1};
    auto a = qel_value_from_pointer_no_copy(arr.data()).narrow<Array_>();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->to_bytes().data(), arr.data());
    EXPECT_EQ(a->to_bytes().size(), arr.size());

    const Bytes ent = {44, 1, 2, 3, 4, 5, 36, 0};
    auto e = qel_value_from_pointer_no_copy(ent.data()).to_Entity();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->to_bytes().size(), ent.size());

    const Bytes png = {75, 3, 2, 0, 0, 0, 0x89, 'P'};
    auto img = qel_value_from_pointer_no_copy(png.data()).narrow<Image_>();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->which(), ImageMember::PngImage);
    EXPECT_EQ(img->to_bytes().size(), png.size());
}

TEST(Any0, ElementConversions) {
    const Bytes nil = {7, 0};
    EXPECT_EQ(element_bytes(qel_value_from_pointer_no_copy(nil.data())), nil);
    Any0_ u8 = offset_as_uint8(0x1234);
    EXPECT_EQ(u8.variant_number, 49);
    EXPECT_EQ(Bytes(u8.to_bytes().begin(), u8.to_bytes().end()), (Bytes{79, 0x34}));
    Any0_ u32 = offset_as_uint32(0x1'0000'0002);
    EXPECT_EQ(u32.variant_number, 6);
    EXPECT_EQ(Bytes(u32.to_bytes().begin(), u32.to_bytes().end()), (Bytes{13, 2, 0, 0, 0}));
    Any0_ u64 = offset_as_uint64(0x0102030405060708);
    EXPECT_EQ(u64.variant_number, 154);
    EXPECT_EQ(Bytes(u64.to_bytes().begin(), u64.to_bytes().end()), (Bytes{14, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(Any0, CopyingReaderCopiesOntoTheShelf) {
    Bytes s = {17, 3, 'a', 'b', 'c'};
    Any0_ a = qel_value_from_pointer(s.data());
    EXPECT_EQ(a.variant_number, 109);
    EXPECT_NE(stored(a), s.data());
    s[2] = 'z';  // the copy does not follow the source
    EXPECT_EQ(Bytes(a.to_bytes().begin(), a.to_bytes().end()), (Bytes{17, 3, 'a', 'b', 'c'}));

    Bytes medium = {18, 0xFF, 0xFF};
    medium.resize(65538, 'x');
    Any0_ m = qel_value_from_pointer(medium.data());
    EXPECT_EQ(Bytes(m.to_bytes().begin(), m.to_bytes().end()), medium);
}

TEST(Any0, FromBytesOfArrays) {
    auto empty = Array1_::from_bytes(Bytes{40, 0});
    ASSERT_TRUE(empty);
    EXPECT_EQ(Bytes(empty->to_bytes().begin(), empty->to_bytes().end()), (Bytes{40, 0}));
    EXPECT_EQ(Array1_::from_bytes(Bytes{40, 1}).error(), "Array1 claims 3 bytes, received 2");
    EXPECT_EQ(Array1_::from_bytes(Bytes{40}).error(), "Array1 requires at least 2 bytes, received 1");
    EXPECT_EQ(Array1_::from_bytes(Bytes{41, 0}).error(), "wrong Array1 header: 41");
    Bytes overflow = {41, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Array2_::from_bytes(overflow).error(), "Array2 claimed size overflow");
    EXPECT_EQ(Array2_::from_bytes(Bytes{41, 1, 0, 0, 0, 0, 0, 0, 0}).error(), "Array2 claims 10 bytes, received 9");
}
