#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "layout_types/array_iterators.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/convertible_to_any0.hpp"
#include "various/memory/entity_builders.hpp"

using namespace qel::various::memory;
using namespace qel::layout_types;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Writes x alone into a borrowed vector and returns its encoding.
template <class T>
Bytes encode(const T& x) {
    std::vector<std::uint8_t> buf;
    BufferControl bc = get_buffer_control(buf);
    WriteResult r = write_to_buf(x, bc);
    const auto* p = reinterpret_cast<const std::uint8_t*>(bc.current + r.data_shift);
    return Bytes(p, p + r.amount_written);
}

Bytes bytes_of(ValueBytes b) { return Bytes(b.begin(), b.end()); }
Bytes hex(std::string_view h) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 3) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return out;
}
template <class F>
void on_fresh_thread(F&& f) {
    std::thread t(std::forward<F>(f));
    t.join();
}

const EntityToken kToken = {0xe4, 0xd7, 0x46, 0x04, 0xd1};  // "ShelfAllocator"

}  // namespace

TEST(Writers, NativeValues) {
    struct Case { const char* what; Bytes got, want; };
    const Case cases[] = {
        {"size", encode(std::size_t{5}), hex("0E 05 00 00 00 00 00 00 00")},
        {"true", encode(true), hex("08 01")},
        {"unit", encode(Nil{}), hex("07 00")},
        {"absent optional", encode(std::optional<std::string>{}), hex("07 00")},
        {"text", encode(std::string_view("abc")), hex("11 03 61 62 63")},
        {"empty text", encode(std::string_view("")), hex("11 00")},
        {"empty bytes", encode(ByteSlice{}), hex("14 00")},
        {"pair of i32", encode(std::pair<std::int32_t, std::int32_t>{1, 2}), hex("28 0A 0A 01 00 00 00 0A 02 00 00 00")},
        {"empty vector", encode(std::vector<std::int32_t>{}), hex("28 00")},
        {"i8 / u8", encode(std::pair<std::int8_t, std::uint8_t>{-1, 2}), hex("28 04 09 FF 4F 02")},
        {"float", encode(1.0), hex("10 00 00 00 00 00 00 F0 3F")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

    std::array<std::uint8_t, 32> thirty_two{};
    Bytes a = encode(thirty_two);
    EXPECT_EQ(a.size(), 66u);
    EXPECT_EQ(a[0], 40);
    EXPECT_EQ(a[2], 79);
}

TEST(Writers, LengthFormsSwitchAtTheirBounds) {
    struct Case { std::size_t len; std::uint8_t string_code, bytes_code; std::size_t head; };
    const Case cases[] = {{255, 17, 20, 2}, {256, 18, 21, 3}, {65535, 18, 21, 3}, {65536, 19, 22, 9}};
    for (const auto& c : cases) {
        std::string text(c.len, 'x');
        Bytes s = encode(std::string_view(text));
        EXPECT_EQ(s[0], c.string_code);
        EXPECT_EQ(s.size(), c.len + c.head);
        Bytes raw(c.len, 1);
        Bytes b = encode(ByteSlice{raw});
        EXPECT_EQ(b[0], c.bytes_code);
        EXPECT_EQ(b.size(), c.len + c.head);
    }
    // Members of exactly 255 bytes keep the short array form; 256 take the long one.
    Bytes short_form = encode(std::vector<std::string>{std::string(253, 'a')});
    EXPECT_EQ(short_form.size(), 257u);
    EXPECT_EQ(short_form[0], 40);
    Bytes long_form = encode(std::vector<std::string>{std::string(252, 'a'), std::string()});
    EXPECT_EQ(long_form.size(), 265u);
    EXPECT_EQ(long_form[0], 41);
}

TEST(Builders, EmptyArrayAndTheFrontier) {
    on_fresh_thread([] {
        std::uint64_t before = get_shelf_allocator_frontier_this_thread();
        Array_ a = ArrayMut(Shelf::Default).freeze();
        EXPECT_EQ(a.which(), ArrayMember::Array1);
        EXPECT_EQ(bytes_of(a.to_bytes()), hex("28 00"));
        const std::uint8_t* p = a.to_bytes().data();
        EXPECT_EQ(Bytes(p + 2, p + 9), Bytes(7, 0));
        EXPECT_EQ(get_shelf_allocator_frontier_this_thread(), before + 33);
    });
}

TEST(Builders, DictSetStringBytes) {
    Dict_ d = DictMut(Shelf::Default).insert(std::string_view("a"), std::int64_t{1}).freeze();
    EXPECT_EQ(bytes_of(d.to_bytes()), hex("24 0C 11 01 61 0B 01 00 00 00 00 00 00 00"));

    // Equal keys and members all stay, in order.
    Dict_ twice = DictMut(Shelf::Default).insert(std::string_view("k"), true).insert(std::string_view("k"), false).freeze();
    EXPECT_EQ(bytes_of(twice.to_bytes()), hex("24 0A 11 01 6B 08 01 11 01 6B 08 00"));
    Set_ s = SetMut(Shelf::Default).insert(std::int32_t{1}).insert(std::int32_t{1}).freeze();
    EXPECT_EQ(bytes_of(s.to_bytes()), hex("60 0A 0A 01 00 00 00 0A 01 00 00 00"));

    Dict_ nil_value = DictMut(Shelf::Default).insert(std::string_view("o"), std::optional<std::string>{}).freeze();
    EXPECT_EQ(bytes_of(nil_value.to_bytes()), hex("24 05 11 01 6F 07 00"));

    // Values given as handles: one held inline, one stored elsewhere on the shelf before the dict.
    const Any0_ inline_value = Any0_::from(qel::layout_types::LayoutTypeHeader1Byte_::from_raw(47, 0, 11));
    const Any0_ stored = to_any0(DictMut(Shelf::Default).insert(std::string_view("x"), std::int8_t{5}).freeze());
    Dict_ handles = DictMut(Shelf::Default)
                        .insert(std::string_view("inner_type"), inline_value)
                        .insert(std::string_view("d"), stored)
                        .freeze();
    EXPECT_EQ(bytes_of(handles.to_bytes()),
              hex("24 19 11 0A 69 6E 6E 65 72 5F 74 79 70 65 2F 00 0B 11 01 64 24 05 11 01 78 09 05"));

    String_ medium = StringMut(Shelf::Default).push(std::string(256, 'z')).freeze();
    EXPECT_EQ(medium.which(), StringMember::StringMedium);
    EXPECT_EQ(medium.to_bytes().size(), 259u);
    const std::uint8_t* end = medium.to_bytes().data() + 259;
    EXPECT_EQ(Bytes(end, end + 6), Bytes(6, 0));
    EXPECT_EQ(StringMut(Shelf::Default).push(std::string(65536, 'z')).freeze().which(), StringMember::StringLong);

    Bytes content(300, 7);
    Bytes_ b = BytesMut(Shelf::Default).push(content).freeze();
    EXPECT_EQ(b.which(), BytesMember::BytesLong);
    EXPECT_EQ(b.to_bytes().size(), 309u);
}

TEST(Builders, GrowingMovesTheValueAndOnlyTheLastReservationGivesSpaceBack) {
    on_fresh_thread([] {
        ArrayMut_ first = ArrayMut(Shelf::Default);
        const std::uint64_t first_start = first.cursor().start;
        ArrayMut_ second = ArrayMut(Shelf::Default);
        // Outgrowing 32 bytes moves the first array to a new reservation of 224 bytes.
        first = std::move(first).append(std::string(40, 'q'));
        EXPECT_NE(first.cursor().start, first_start);
        EXPECT_EQ(first.cursor().end - first.cursor().qel_value_start_ptr, 224u);
        EXPECT_EQ(Bytes(reinterpret_cast<std::uint8_t*>(first_start), reinterpret_cast<std::uint8_t*>(first_start) + 9),
                  Bytes(9, 0));  // the old place is zeroed
        Array_ a = std::move(first).freeze();
        EXPECT_EQ(a.to_bytes().data(), reinterpret_cast<const std::uint8_t*>(first.cursor().start));
        EXPECT_EQ(a.to_bytes().size(), 44u);
        // The second builder's reservation is no longer the last: its freeze keeps the frontier.
        std::uint64_t frontier = get_shelf_allocator_frontier_this_thread();
        std::move(second).freeze();
        EXPECT_EQ(get_shelf_allocator_frontier_this_thread(), frontier);
    });
}

TEST(Builders, CollectingAndPrepending) {
    Array_ empty = array_from_iter(std::vector<Any0_>{});
    EXPECT_EQ(bytes_of(empty.to_bytes()), hex("28 00"));

    Bytes five = hex("0B 05 00 00 00 00 00 00 00");
    Array_ none = ArrayMut(Shelf::Default).freeze();
    Array_ one = prepend_to_elements(ArrayMut(Shelf::Default), qel_value_from_pointer_no_copy(five.data()), none.into_iter()).freeze();
    EXPECT_EQ(bytes_of(one.to_bytes()), hex("28 09 0B 05 00 00 00 00 00 00 00"));

    auto h = BufMut(Shelf::Default).push_raw(hex("28 00")).freeze();
    EXPECT_EQ(h[0], 255);
}

TEST(Builders, NativeCollectionsToValues) {
    EXPECT_EQ(bytes_of(to_Any0(std::string_view("")).to_bytes()), hex("11 00"));
    EXPECT_EQ(to_Any0(std::string(256, 'a')).variant(), Any0Variant::StringMedium);
    EXPECT_EQ(to_Any0(std::vector<std::int32_t>(51)).variant(), Any0Variant::Array1);
    EXPECT_EQ(to_Any0(std::vector<std::int32_t>(52)).variant(), Any0Variant::Array2);
    EXPECT_EQ(to_Any0(std::vector<double>(28)).variant(), Any0Variant::Array1);
    EXPECT_EQ(to_Any0(std::vector<double>(29)).variant(), Any0Variant::Array2);
    EXPECT_EQ(to_Any0(std::vector<std::uint8_t>(127)).variant(), Any0Variant::Array1);
    EXPECT_EQ(to_Any0(std::vector<std::uint8_t>(128)).variant(), Any0Variant::Array2);
    EXPECT_EQ(bytes_of(to_Any0(std::pair<std::int32_t, std::string_view>{7, "x"}).to_bytes()),
              hex("28 08 0A 07 00 00 00 11 01 78"));
}

TEST(EntityBuilders, Forms) {
    auto with_token = [&](std::uint8_t head, std::string_view rest) {
        Bytes b = {head};
        b.insert(b.end(), kToken.begin(), kToken.end());
        Bytes r = hex(rest);
        b.insert(b.end(), r.begin(), r.end());
        return b;
    };
    auto fields = EntityMut(kToken, Shelf::Default).add_field(std::string_view("a"), std::string_view("b")).freeze();
    EXPECT_EQ(bytes_of(fields.to_bytes()), with_token(0x2C, "24 06 11 01 61 11 01 62"));

    auto empty = EntityMut(kToken, Shelf::Default).change_type_to_entity_unidentified_fields().freeze();
    EXPECT_EQ(bytes_of(empty.to_bytes()), with_token(0x2C, "24 00"));

    Bytes fx = {0x45};
    Bytes fx_rest = with_token(0x2C, "24 06 11 01 6B 11 01 76");
    fx.insert(fx.end(), fx_rest.begin(), fx_rest.end());
    EXPECT_EQ(bytes_of(FXInstanceMut(kToken, Shelf::Default).add_field(std::string_view("k"), std::string_view("v")).freeze().to_bytes()), fx);
    Bytes fx_alone = {0x45};
    Bytes fx_alone_rest = with_token(0x23, "");
    fx_alone.insert(fx_alone.end(), fx_alone_rest.begin(), fx_alone_rest.end());
    EXPECT_EQ(bytes_of(FXInstanceMut(kToken, Shelf::Default).freeze().to_bytes()), fx_alone);

    auto named = EntityMut(kToken, Shelf::Default).add_local_name(std::string_view("x")).freeze();
    EXPECT_EQ(bytes_of(named.to_bytes()), with_token(0x20, "00 11 01 78"));
    auto named_fields = EntityMut(kToken, Shelf::Default).add_local_name(std::string_view("x"))
                            .add_field(std::string_view("a"), std::int32_t{1}).freeze();
    EXPECT_EQ(bytes_of(named_fields.to_bytes()), with_token(0x2E, "00 11 01 78 24 08 11 01 61 0A 01 00 00 00"));

    // A key given in a long layout is written in its smallest.
    Bytes long_abc = hex("13 03 00 00 00 00 00 00 00 61 62 63");
    String_ long_key = union_at<String_>(2, reinterpret_cast<std::uint64_t>(long_abc.data()));
    auto keyed = EntityMut(kToken, Shelf::Default).add_field(long_key, true).freeze();
    EXPECT_EQ(bytes_of(keyed.to_bytes()), with_token(0x2C, "24 07 11 03 61 62 63 08 01"));
}

TEST(EntityBuilders, DictFormBoundary) {
    // Key "a" (3 bytes) and a 250-byte text (252) make a 255-byte payload: 6 + 2 + 255 bytes;
    // one byte more takes the long form: 6 + 9 + 256.
    auto small = EntityMut(kToken, Shelf::Default).add_field(std::string_view("a"), std::string_view(std::string(250, 'v'))).freeze();
    EXPECT_EQ(small.to_bytes().size(), 6u + 2 + 255);
    auto large = EntityMut(kToken, Shelf::Default).add_field(std::string_view("a"), std::string_view(std::string(251, 'v'))).freeze();
    EXPECT_EQ(large.to_bytes().size(), 6u + 9 + 256);
    EXPECT_EQ(large.to_bytes()[6], 37);
}

TEST(EntityBuilders, Uids) {
    auto uid = EntityMut(kToken, Shelf::Default).add_platonic_uid_generic("🍃-43657436a67864532541");
    ASSERT_TRUE(uid);
    auto bare = EntityMut(kToken, Shelf::Default).add_platonic_uid_generic("43657436a67864532541");
    ASSERT_TRUE(bare);
    auto a = std::move(*uid).change_type_to_entity_platonic_fields().freeze();
    auto b = std::move(*bare).change_type_to_entity_platonic_fields().freeze();
    EXPECT_EQ(bytes_of(a.to_bytes()), bytes_of(b.to_bytes()));
    EXPECT_EQ(a.to_bytes()[0], 45);

    auto bad = EntityMut(kToken, Shelf::Default).add_platonic_uid_generic("43657436a6786453254");
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("InvalidUID: ")) << bad.error();
    auto no_emoji = EntityMut(kToken, Shelf::Default).add_platonic_uid_from_str("43657436a67864532541");
    ASSERT_FALSE(no_emoji);
    EXPECT_EQ(no_emoji.error(), "Invalid format: UID must start with the emoji '🍃'");
}

TEST(EntityBuilders, OptionalFieldsAndLocalNameKinds) {
    auto none = EntityMut(kToken, Shelf::Default).change_type_to_entity_unidentified_fields();
    std::uint64_t before = none.cursor().current;
    auto after = std::move(none).add_field_optional(std::string_view("x"), std::optional<std::int64_t>{});
    EXPECT_EQ(after.cursor().current, before);

    Bytes i64 = hex("0B 05 00 00 00 00 00 00 00");
    auto named = EntityMut(kToken, Shelf::Default).add_local_name_int_or_str_unchecked(qel_value_from_pointer_no_copy(i64.data())).freeze();
    EXPECT_EQ(named.to_bytes().size(), 7u + 9);
    Bytes f64 = hex("10 00 00 00 00 00 00 F0 3F");
    try {
        EntityMut(kToken, Shelf::Default).add_local_name_int_or_str_unchecked(qel_value_from_pointer_no_copy(f64.data()));
        FAIL();
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "💥 add_local_name_int_or_str_unchecked: local_name must be an integer or a String 💥");
    }
}

TEST(EntityBuilders, IntoABorrowedVector) {
    std::vector<std::uint8_t> buf = {9, 9, 9};
    auto e = EntityMut(kToken, buf).add_field(std::string_view("a"), std::string_view("b")).freeze();
    EXPECT_EQ(e.to_bytes().data(), buf.data());
    EXPECT_EQ(buf.size(), 14u + 7);  // seven zeroed bytes follow the short form inside the vector
    EXPECT_EQ(Bytes(buf.end() - 7, buf.end()), Bytes(7, 0));
}
