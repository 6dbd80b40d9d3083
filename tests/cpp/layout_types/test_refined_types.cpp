// Refined types with field lists: their encodings, the forced and unforced line layouts, and the
// text forms of the containers around a multi-line element.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/panic.hpp"
#include "layout_types/any0.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/field_descriptors.hpp"
#include "union_types/type_definitions.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;
using qel::various::memory::DictMut;
using qel::various::memory::Shelf;
namespace ut = qel::union_types;

namespace {

const std::uint8_t kPerson[5] = {0x7f, 0x7e, 0x33, 0xd8, 0x36};

Dict_ person_fields() {
    return DictMut(Shelf::Default)
        .insert(std::string_view("name"), ut::QelString())
        .insert(std::string_view("age?"), ut::Int())
        .freeze();
}

Dict_ no_fields() { return DictMut(Shelf::Default).freeze(); }

std::vector<std::uint8_t> bytes_of(ValueBytes b) { return {b.begin(), b.end()}; }

}  // namespace

TEST(RefinedTypes, EntityTypeEncodingAndTheEmptyForm) {
    auto empty = RefinedEntityType_::new_(kPerson, 0, 1, no_fields());
    ASSERT_TRUE(empty);
    EXPECT_EQ(bytes_of(empty->to_bytes()), (std::vector<std::uint8_t>{66, 1, 0x7f, 0x7e, 0x33, 0xd8, 0x36, 0, 1, 40, 0}));
    EXPECT_EQ(empty->pretty_print(0, false), (std::pair<std::string, bool>{"ET.Person[]", false}));
    auto minus = MinusRefinedEntityType_::new_(*empty);
    std::vector<std::uint8_t> expected{84, 5};
    for (auto b : empty->to_bytes()) expected.push_back(b);
    EXPECT_EQ(bytes_of(minus.to_bytes()), expected);
    EXPECT_EQ(bytes_of(Any0_::from(empty->entity_type()).to_bytes()),
              (std::vector<std::uint8_t>{30, 0x7f, 0x7e, 0x33, 0xd8, 0x36}));
}

TEST(RefinedTypes, EntityTypeLayouts) {
    struct Case {
        std::uint8_t uid;
        Dict_ fields;
        std::uint8_t open;
        std::size_t indent;
        bool force;
        std::string text;
        bool multiline;
    };
    const std::vector<Case> cases = {
        {2, person_fields(), 0, 0, false, "ET.Person[UID, 'name': String, 'age?': Int]", false},
        {2, person_fields(), 0, 0, true, "ET.Person[UID,\n  'name': String,\n  'age?': Int\n]", true},
        {2, person_fields(), 1, 1, true, "ET.Person[UID,\n    'name': String,\n    'age?': Int,\n    ...\n  ]", true},
        {1, person_fields(), 0, 0, true, "ET.Person[\n  'name': String,\n  'age?': Int\n]", true},
        {2, no_fields(), 0, 0, true, "ET.Person[\n  UID\n]", true},
        {4, no_fields(), 1, 0, true, "ET.Person[SnapshotUID,\n  ...\n]", true},
    };
    for (const Case& c : cases) {
        auto t = RefinedEntityType_::new_(kPerson, c.open, c.uid, c.fields);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->pretty_print(c.indent, c.force), (std::pair<std::string, bool>{c.text, c.multiline})) << c.text;
    }
}

TEST(RefinedTypes, RefusedFieldsAreQuotedForTheTypesWithTokens) {
    Dict_ bad = DictMut(Shelf::Default).insert(std::string_view("x_"), std::vector<std::int64_t>{1, 2}).freeze();
    auto e = RefinedEntityType_::new_(kPerson, 0, 1, bad);
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error(),
              "could not decode field type: \"invalid field type for multiary field 'x_': Array must contain exactly one type\"");
    EXPECT_FALSE(RefinedErrorType_::new_(kPerson, 0, 1, bad));
    EXPECT_FALSE(RefinedFXType_::new_(kPerson, 0, bad));
    auto d = RefinedDictB_::new_(0, bad);
    ASSERT_FALSE(d);
    EXPECT_EQ(d.error(), "invalid field type for multiary field 'x_': Array must contain exactly one type");
}

TEST(RefinedTypes, DescriptorArrayTakesTheShortFormBelow256PayloadBytes) {
    // One descriptor of a single field named by n bytes: 2 (Int8) + 2 + n (name) + 24 (Int) bytes
    // of payload inside its own two-byte header.
    auto with_name = [](std::size_t n) {
        Dict_ fields = DictMut(Shelf::Default).insert(std::string(n, 'k'), ut::Int()).freeze();
        return RefinedDictB_::new_(0, fields)->to_bytes();
    };
    const std::size_t fixed = 2 + 2 + ut::Int().to_bytes().size();
    ValueBytes fits = with_name(253 - fixed);  // outer payload 255
    EXPECT_EQ(fits[3], 40);
    EXPECT_EQ(fits[4], 255);
    ValueBytes spills = with_name(254 - fixed);  // outer payload 256
    EXPECT_EQ(spills[3], 41);
}

TEST(RefinedTypes, ArrayOfAMultiLineElementClosesUnderItsOpening) {
    std::vector<Type_> members(5, *Any0_::from(*LayoutTypeHeader2Byte_::new_(0x54, 0x13)).to_Type());
    UnionType_ wide = UnionType_::new_(members.data(), members.size());
    auto array = RefinedArray_::new_(*Any0_::from(wide).to_Type());
    auto [text, multiline] = array.pretty_print(0, false);
    EXPECT_TRUE(multiline);
    const std::string member = "  PlusEntityLocalNameInstanceFields";
    EXPECT_EQ(text, "Array[(\n" + member + " |\n" + member + " |\n" + member + " |\n" + member + " |\n" + member + "\n)]");
    EXPECT_EQ(RefinedArray_::new_(ut::Int()).pretty_print(0, false), (std::pair<std::string, bool>{"Array[Int]", false}));
}

TEST(RefinedTypes, BrokenDescriptorsPanicWithTheirClassNames) {
    // A descriptor [Int8 9, "x", Int] in an error type whose UID requirement is valid.
    std::vector<std::uint8_t> b = {66, 10, 0x7f, 0x7e, 0x33, 0xd8, 0x36, 0, 1, 40};
    std::vector<std::uint8_t> d = {9, 9, 17, 1, 'x'};
    for (auto x : ut::Int().to_bytes()) d.push_back(x);
    b.push_back(static_cast<std::uint8_t>(d.size() + 2));
    b.push_back(40);
    b.push_back(static_cast<std::uint8_t>(d.size()));
    b.insert(b.end(), d.begin(), d.end());
    try {
        qel_value_from_pointer_no_copy(b.data()).repr();
        FAIL() << "no panic";
    } catch (const qel::Panic& p) {
        EXPECT_STREQ(p.what(), "internal error: entered unreachable code: invalid flag code in RefinedErrorType fields");
    }
}

TEST(UnionIteration, WalksTheMembersAndPanicsOnAForeignSecondByte) {
    std::vector<std::string> names;
    ArrayIterator it = UnionType_::at(ut::named_type_bytes(ut::NamedType::Float).data()).iter();
    while (auto m = it.next()) names.push_back(m->repr());
    EXPECT_EQ(names, (std::vector<std::string>{"Float64", "Float32"}));
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* panic;
    };
    const std::vector<Case> cases = {
        {{48, 36, 0}, "internal error: entered unreachable code: The second byte in a UnionType should always be a "
                      "header code for an Array"},
        {{48, 0, 0}, "called `Option::unwrap()` on a `None` value"},
    };
    for (const Case& c : cases) {
        try {
            UnionType_::at(c.bytes.data()).iter();
            FAIL() << "no panic";
        } catch (const qel::Panic& p) {
            EXPECT_STREQ(p.what(), c.panic);
        }
    }
}
