#include "layout_types/text_forms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "../test_values.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/layout_type_header1_byte.hpp"
#include "union_types/type_definitions.hpp"

using namespace qel::layout_types;
using namespace test_values;

TEST(TextForms, SimpleLayoutsPrintTheirValues) {
    Pool pool;
    auto raw = [](double x) {
        Bytes b = f64(x);
        b.erase(b.begin());
        return b;
    };
    struct Case {
        Bytes value;
        const char* want;
    };
    const Case cases[] = {
        {nil(), "nil"},
        {boolean(1), "True"},
        {boolean(0), "False"},
        {i8(-128), "-128"},
        {i32(-7), "-7"},
        {i64(42), "42"},
        {i64(INT64_MIN), "-9223372036854775808"},
        {i128(-(static_cast<__int128>(1) << 100)), "-1267650600228229401496703205376"},
        {u8(255), "255"},
        {u32(4294967295u), "4294967295"},
        {u64(UINT64_MAX), "18446744073709551615"},
        {f64(1.5), "1.5"},
        {f64(3.0), "3.0"},
        {f64(-0.0), "-0.0"},
        {f64(1e20), "100000000000000000000.0"},
        {f64(0.1), "0.1"},
        {f64(std::numeric_limits<double>::infinity()), "inf"},
        {f64(-std::numeric_limits<double>::quiet_NaN()), "NaN"},
        {f32(0.1f), "0.1"},
        {f32(16777216.0f), "16777216.0"},
        {{47, 0, 11}, "Int64"},
        {{47, 1, 66, 2}, "RefinedArray"},
        {bytes_short("a'b"), "b'a\\'b'"},
        {cat({{6, 13, 2, 0, 0, 0, 0, 0}, nil()}), "Value(nil)"},
        {cat({{6, 13, 16, 0, 0, 0, 0, 0}, cat({{6, 13, 5, 0, 0, 0, 0, 0}, i32(1)})}), "Value(Value(1))"},
        {{70, 4, 47, 0, 10}, "~Int32"},
        {{92, 2, 10, 0x1e, 0xfb, 0xff, 0xff}, "Decimal('-12.50')"},
        {{67, 0x80, 0xd1, 0xf0, 0x08, 0, 0, 0, 0}, "Time('1970-01-01 08:00:01.5 +0800')"},
        {{68, 0xe8, 0x07, 1, 5}, "Date('2024-01-05')"},
        {cat({{99}, raw(-0.0), raw(1.0)}), "(-0+1j)"},
    };
    for (const Case& c : cases) {
        Any0_ v = pool(c.value);
        auto [text, multiline] = v.pretty_print(3, false);
        EXPECT_EQ(text, c.want) << c.want;
        EXPECT_FALSE(multiline) << c.want;
        EXPECT_EQ(v.repr(), c.want);
    }
}

TEST(TextForms, StringsReportOneLineAndPlaceholdersAndGaps) {
    Pool pool;
    std::string long_text(100, 'x');
    long_text += "\nmore\n";
    auto [text, multiline] = pool(str_long(long_text)).pretty_print(0, false);
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_FALSE(multiline);

    EXPECT_EQ(panic_text([&] { pool({70, 16, 40, 0}).repr(); }), "not yet implemented");      // StartsWith
    EXPECT_EQ(panic_text([&] { pool({70, 16, 40, 0}).pretty_print(0, false); }), "not yet implemented");
    EXPECT_EQ(panic_text([&] { pool(boolean(2)).repr(); }), "Invalid Bool value");
}

TEST(TextForms, DebugFormNamesTheLayout) {
    Pool pool;
    EXPECT_EQ(debug_form(pool(boolean(1))), "Bool(True)");
    EXPECT_EQ(debug_form(pool(i32(5))), "Int32(5)");
    EXPECT_EQ(debug_form(pool(str_short("name"))), "StringShort('name')");
    // A string reads as its own literal, whose quotes the text chooses.
    EXPECT_EQ(debug_form(pool(str_short("a'b"))), "StringShort(\"a'b\")");
    EXPECT_EQ(debug_form(pool(dict1({}))), "Dict1([36, 0])");
}

TEST(TextForms, UnionLayoutAcrossLines) {
    Pool pool;
    Bytes members;
    for (int i = 0; i < 5; ++i) members = cat({members, {47, 1, 84, 19}});  // PlusEntityLocalNameInstanceFields
    Any0_ u = pool(cat({{48}, with_u8_len(40, members)}));
    auto [text, multiline] = u.pretty_print(1, false);
    EXPECT_TRUE(multiline);
    std::string line = "  PlusEntityLocalNameInstanceFields";
    EXPECT_EQ(text, "(\n" + line + " |\n" + line + " |\n" + line + " |\n" + line + " |\n" + line + "\n  )");
    // A single member is itself even when the form is forced.
    EXPECT_EQ(pool({48, 40, 3, 47, 0, 11}).pretty_print(0, true).first, "Int64");
    // Exactly the bytes of a named union print as its name; the same members reordered do not.
    EXPECT_EQ(pool({48, 40, 9, 47, 0, 17, 47, 0, 18, 47, 0, 19}).repr(), "(StringShort | StringMedium | StringLong)");
    EXPECT_EQ(pool({48, 40, 9, 47, 0, 19, 47, 0, 18, 47, 0, 17}).repr(), "String");
}

TEST(NamedTypes, EncodingsAndTexts) {
    using namespace qel::union_types;
    for (std::size_t i = 0; i < kNamedUnions.size(); ++i) {
        auto t = static_cast<NamedType>(i);
        EXPECT_EQ(named_type_text(t), kNamedUnions[i].attribute);
        auto bytes = named_type_bytes(t);
        EXPECT_EQ(bytes[0], 48);
        EXPECT_EQ(bytes.size(), size_of_qelvalue_at_ptr(bytes.data()));
        EXPECT_EQ(to_any0(named_type(t)).repr(), kNamedUnions[i].attribute == "Signal" ? "SignalReified"
                                                                                        : kNamedUnions[i].attribute);
    }
    EXPECT_EQ(named_type_bytes(NamedType::Any)[1], 41);
    EXPECT_EQ(named_type_bytes(NamedType::Int)[1], 40);
    EXPECT_EQ(&named_type(NamedType::Int), &Int());
    for (NamedType t : {NamedType::UID, NamedType::SnapshotUID, NamedType::AnyUID}) {
        auto bytes = named_type_bytes(t);
        EXPECT_EQ(bytes[1], 41) << named_type_text(t);
        EXPECT_EQ(bytes.size(), size_of_qelvalue_at_ptr(bytes.data()));
        EXPECT_EQ(to_any0(named_type(t)).repr(), named_type_text(t));
    }
    EXPECT_EQ(named_type_bytes(NamedType::UID).size(), 351u);
}

// The snapshot UID type checks the 47-character text form: "🧊-", 20 digits, "-" at 22, 24 digits.
TEST(NamedTypes, SnapshotUidPredicatesDescribeTheFortySevenCharacterForm) {
    using namespace qel::union_types;
    auto bytes = named_type_bytes(NamedType::SnapshotUID);
    Any0_ members = qel_value_from_pointer_no_copy(bytes.data() + 1);
    ArrayIterator it = members.narrow<Array_>()->into_iter();
    std::vector<Any0_> all;
    while (auto m = it.next()) all.push_back(*m);
    ASSERT_EQ(all.size(), 6u);  // the string union and five predicates
    EXPECT_EQ(to_any0(QelString()).to_bytes().size(), all[0].to_bytes().size());
    auto contains_i32 = [](const Any0_& v, std::int32_t n) {
        test_values::Bytes needle = i32(n);
        auto b = v.to_bytes();
        return std::search(b.begin(), b.end(), needle.begin(), needle.end()) != b.end();
    };
    for (std::size_t i = 1; i < all.size(); ++i) EXPECT_EQ(all[i].variant(), Any0Variant::ZExpression);
    EXPECT_TRUE(contains_i32(all[1], 47));
    EXPECT_TRUE(contains_i32(all[3], 22));
    EXPECT_TRUE(contains_i32(all[4], 2) && contains_i32(all[4], 22));
    EXPECT_TRUE(contains_i32(all[5], 23) && contains_i32(all[5], 47));
    for (const Any0_& m : all) {
        EXPECT_FALSE(contains_i32(m, 48));
        EXPECT_FALSE(contains_i32(m, 35));
    }
}

TEST(LayoutTypeObjects, NewConstructAndNames) {
    Pool pool;
    EXPECT_EQ(LayoutTypeHeader1Byte_::new_(23).error(), "While using LayoutTypeHeader1Byte_::new: Invalid type code: 23");
    EXPECT_EQ(LayoutTypeHeader2Byte_::new_(70, 23).error(),
              "While using LayoutTypeHeader2Byte_::new: Invalid type code: [70, 23]");
    EXPECT_EQ(LayoutTypeHeader2Byte_::new_(70, 8)->header_code2(), 2118);
    EXPECT_EQ(panic_text([] { LayoutTypeHeader2Byte_::from_raw(47, 1, 70, 23).header_code2(); }),
              "internal error: entered unreachable code: Invalid type header code: [70, 23]");

    auto int64 = *LayoutTypeHeader1Byte_::new_(11);
    Array_ one = *pool(array1({i32(-5)})).narrow<Array_>();
    Array_ two = *pool(array1({i32(1), i32(2)})).narrow<Array_>();
    Dict_ none = *pool(dict1({})).narrow<Dict_>();
    Dict_ some = *pool(dict1({str_short("a"), nil()})).narrow<Dict_>();
    EXPECT_EQ(int64.construct(one, none)->repr(), "-5");
    EXPECT_EQ(int64.construct(one, none)->variant(), Any0Variant::Int64);
    EXPECT_EQ(int64.construct(two, none).error(), "In constructor 'Int64': Expected exactly 1 positional argument, got 2");
    EXPECT_EQ(int64.construct(one, some).error(), "In constructor 'Int64': No keyword arguments allowed");
    Array_ text = *pool(array1({str_short("x")})).narrow<Array_>();
    EXPECT_EQ(int64.construct(text, none).error(), "Int64 constructor requires an integer argument in represented expressions");
    EXPECT_EQ(LayoutTypeHeader1Byte_::new_(10)->construct(one, none).error(),
              "call_operator does not yet support constructor Int32");
}
