#include "layout_types/py_slice.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <variant>
#include <vector>

#include "layout_types/checked_value.hpp"
#include "../test_values.hpp"

using namespace test_values;
using qel::layout_types::Any0Variant;
using qel::layout_types::PySlice_;

namespace {

PySlice_ make_slice(Pool& pool, const Bytes& start, const Bytes& stop, const Bytes& step) {
    return PySlice_::new_(pool(start), pool(stop), pool(step));
}

Bytes encoding(const Any0_& v) {
    auto b = v.to_bytes();
    return Bytes(b.begin(), b.end());
}

}  // namespace

TEST(PySlice, WritesTheBoundsAsOneShortArrayAndReadsThemBack) {
    Pool pool;
    PySlice_ s = make_slice(pool, nil(), nil(), i32(-1));
    EXPECT_EQ(encoding(Any0_::from(s)), (Bytes{0x2f, 0x03, 0x28, 0x09, 0x07, 0x00, 0x07, 0x00, 0x0a, 0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(s.size(), 13u);
    EXPECT_EQ(encoding(s.start()), nil());
    EXPECT_EQ(encoding(s.step()), i32(-1));
    EXPECT_EQ(s.pretty_print().first, "slice(nil, nil, -1)");
    EXPECT_EQ(Any0_::from(s).repr(), "slice(nil, nil, -1)");
    // Bounds of 256 bytes and more take the long array form.
    PySlice_ big = make_slice(pool, str_medium(std::string(300, 'a')), nil(), nil());
    EXPECT_EQ(big.to_bytes()[2], 41);
    EXPECT_EQ(big.stop().variant(), Any0Variant::Nil);
    EXPECT_EQ(big.start().narrow<qel::layout_types::String_>()->as_str(), std::string(300, 'a'));
}

TEST(PySlice, IndicesFollowTheInterpretersRules) {
    using Out = std::variant<std::vector<std::int64_t>, std::string>;
    const auto none = nil();
    constexpr std::uint64_t k2to63 = 1ull << 63;
    struct Case {
        std::int64_t length;
        Bytes start, stop, step;
        Out out;
    };
    const Case cases[] = {
        {5, none, none, none, std::vector<std::int64_t>{0, 1, 2, 3, 4}},
        {5, none, none, i32(-1), std::vector<std::int64_t>{4, 3, 2, 1, 0}},
        {5, i8(-2), none, none, std::vector<std::int64_t>{3, 4}},
        {5, i32(-9), i64(99), u8(2), std::vector<std::int64_t>{0, 2, 4}},
        {5, i32(99), i32(-9), i32(-1), std::vector<std::int64_t>{4, 3, 2, 1, 0}},
        {0, none, none, i32(-1), std::vector<std::int64_t>{}},
        {5, u32(1), i128(3), none, std::vector<std::int64_t>{1, 2}},
        {5, i32(4), i32(0), i32(-2), std::vector<std::int64_t>{4, 2}},
        // -10 on five items: 0 for a positive step, -1 (nothing) for a negative one.
        {5, i32(-10), none, i32(1), std::vector<std::int64_t>{0, 1, 2, 3, 4}},
        {5, i32(-10), none, i32(-1), std::vector<std::int64_t>{}},
        // Steps that would leave the 64-bit range after one position.
        {10, i32(5), none, i64(INT64_MAX), std::vector<std::int64_t>{5}},
        {10, i32(5), none, i64(INT64_MIN), std::vector<std::int64_t>{5}},
        {10, i64(INT64_MAX), i64(INT64_MIN), i32(-4), std::vector<std::int64_t>{9, 5, 1}},
        {10, u64(k2to63 - 1), none, none, std::vector<std::int64_t>{}},
        // The step is read first: its fault is named whatever the other bounds are.
        {5, f64(1.5), none, i32(0), std::string("slice step cannot be zero")},
        {5, none, none, f64(1.0), std::string("slice step must be an integer or nil")},
        {5, u64(k2to63), none, none, std::string("slice start must be an integer or nil")},
        {5, none, i128(static_cast<__int128>(1) << 64), none, std::string("slice stop must be an integer or nil")},
        {5, boolean(1), none, none, std::string("slice start must be an integer or nil")},
        {5, str_short("a"), f64(2), none, std::string("slice start must be an integer or nil")},
    };
    Pool pool;
    for (const Case& c : cases) {
        PySlice_ s = make_slice(pool, c.start, c.stop, c.step);
        auto got = s.indices(c.length);
        const std::string label = s.pretty_print().first + " over " + std::to_string(c.length);
        if (const auto* want = std::get_if<std::vector<std::int64_t>>(&c.out)) {
            ASSERT_TRUE(got) << label << ": " << got.error();
            EXPECT_EQ(*got, *want) << label;
        } else {
            ASSERT_FALSE(got) << label;
            EXPECT_EQ(got.error(), std::get<std::string>(c.out)) << label;
        }
    }
}

TEST(PySlice, SlicesArraysBytesAndStringsByTheirOwnUnits) {
    Pool pool;
    auto text_of = [](const Any0_& v) { return std::string(v.narrow<qel::layout_types::String_>()->as_str()); };
    const PySlice_ reverse = make_slice(pool, nil(), nil(), i32(-1));
    // Code points, not clusters or bytes: the combining accent stays a character of its own.
    auto s = slice_value(pool(str_short("e\xCC\x81x")), reverse);
    ASSERT_TRUE(s);
    EXPECT_EQ(text_of(*s), "x\xCC\x81" "e");
    EXPECT_EQ(qel::layout_types::string_code_point_count(*pool(str_long("e\xCC\x81x\xF0\x9F\x8D\x83")).narrow<qel::layout_types::String_>()), 4u);
    // A long text cut to a short one comes back in the smallest form.
    auto cut = slice_value(pool(str_long("abcdef")), make_slice(pool, i32(1), i32(-1), i32(2)));
    ASSERT_TRUE(cut);
    EXPECT_EQ(encoding(*cut), str_short("bd"));
    auto b = slice_value(pool(bytes_long("abcde")), make_slice(pool, i32(-10), nil(), i32(-1)));
    ASSERT_TRUE(b);
    EXPECT_EQ(encoding(*b), bytes_short(""));
    auto b2 = slice_value(pool(bytes_short("abcde")), make_slice(pool, nil(), nil(), i32(-2)));
    EXPECT_EQ(encoding(*b2), bytes_short("eca"));
    // 300 bytes kept whole: the medium form is the smallest that holds them.
    auto b3 = slice_value(pool(bytes_long(std::string(300, 'z'))), make_slice(pool, nil(), nil(), nil()));
    EXPECT_EQ(b3->variant(), Any0Variant::BytesMedium);
    // Arrays in selection order; filler blocks are not elements.
    const Bytes arr = array1({i32(1), {1}, str_short("two"), {2, 3, 0}, i8(3), nil()});
    auto a = slice_value(pool(arr), make_slice(pool, i32(-1), i32(0), i32(-2)));
    ASSERT_TRUE(a);
    EXPECT_EQ(encoding(*a), array1({nil(), str_short("two")}));
    auto a2 = slice_value(pool(array2({i32(1), i32(2), i32(3)})), make_slice(pool, i32(1), nil(), nil()));
    EXPECT_EQ(encoding(*a2), array1({i32(2), i32(3)}));
    auto empty = slice_value(pool(array1({})), reverse);
    EXPECT_EQ(encoding(*empty), array1({}));
    // A slice's own fault before anything is copied.
    EXPECT_EQ(slice_value(pool(arr), make_slice(pool, nil(), nil(), i32(0))).error(), "slice step cannot be zero");
    for (const Bytes& other : {set1({i32(1)}), dict1({str_short("a"), i32(1)}), i32(7)}) {
        Any0_ v = pool(other);
        EXPECT_EQ(slice_value(v, reverse).error(),
                  "Slicing is not supported for container value: " + qel::layout_types::debug_form(v));
    }
}

TEST(PySlice, SlicesTheIndexedArrayForms) {
    Pool pool;
    std::vector<Any0_> values;
    for (std::int32_t i = 0; i < 6; ++i) values.push_back(pool(i32(i * 10)));
    const PySlice_ odd_back = make_slice(pool, nil(), nil(), i32(-2));
    const Any0_ forms[] = {Any0_::from(qel::layout_types::Array3_::from_iterator(values)),
                           Any0_::from(*qel::layout_types::Array4_::from_iterator(values)),
                           Any0_::from(qel::layout_types::Array5_::from_iterator(values))};
    for (const Any0_& form : forms) {
        auto got = slice_value(form, odd_back);
        ASSERT_TRUE(got) << form.layout().name;
        EXPECT_EQ(encoding(*got), array1({i32(50), i32(30), i32(10)})) << form.layout().name;
        // The bounds of a slice may be held in any array form.
        std::vector<Any0_> bounds = {pool(i32(1)), pool(nil()), pool(i32(2))};
        Any0_ inner = Any0_::from(qel::layout_types::Array5_::from_iterator(bounds));
        Bytes stored = cat({{47, 3}, encoding(inner)});
        auto slice = pool(stored).as<PySlice_>();
        ASSERT_TRUE(slice);
        EXPECT_EQ(*slice->indices(6), (std::vector<std::int64_t>{1, 3, 5}));
    }
}

TEST(PySlice, CheckedBytesHoldAnArrayOfExactlyThreeBounds) {
    using qel::layout_types::checked_value_of_layout;
    auto check = [](const Bytes& b) { return checked_value_of_layout(Any0Variant::PySlice, b); };
    const std::string refusal = "PySlice must hold an array of exactly three bounds";
    EXPECT_TRUE(check(cat({{47, 3}, array1({nil(), {1}, nil(), i32(2)})})));
    EXPECT_TRUE(check(cat({{47, 3}, array2({nil(), nil(), nil()})})));
    EXPECT_EQ(check(cat({{47, 3}, array1({nil(), nil()})})).error(), refusal);
    EXPECT_EQ(check(cat({{47, 3}, array1({nil(), nil(), nil(), nil()})})).error(), refusal);
    EXPECT_EQ(check(cat({{47, 3}, set1({nil(), i8(1), i8(2)})})).error(), refusal);
    EXPECT_EQ(check(cat({{47, 3}, i32(5)})).error(), refusal);
    // The bounds themselves are checked like any nested value.
    EXPECT_FALSE(check(cat({{47, 3}, array1({nil(), nil(), str_short("\xff")})})));
    EXPECT_FALSE(check({47, 3}));
    // Nested inside another value, the same rule holds.
    EXPECT_FALSE(qel::layout_types::checked_nested_sizes(array1({cat({{47, 3}, array1({nil()})})})));
}
