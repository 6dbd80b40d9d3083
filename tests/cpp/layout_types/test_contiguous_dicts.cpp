// Lookups, length and text of Dict1_ and Dict2_; membership and emptiness of Set_.
#include <gtest/gtest.h>

#include "../test_values.hpp"
#include "layout_types/container_walkers.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"

using namespace qel::layout_types;
using namespace test_values;

namespace {

Bytes bytes_of(const std::optional<Any0_>& v) {
    if (!v) return {};
    const ValueBytes b = v->to_bytes();
    return Bytes(b.begin(), b.end());
}

}  // namespace

TEST(ContiguousDicts, LookupsMatchByMeaningAndFindTheFirstPair) {
    // The same pairs in both forms: a short-string key "a" twice, an 8-bit integer key 1.
    const std::initializer_list<Bytes> pairs = {str_short("a"), i32(10), str_short("a"), i32(20), u8(1), str_short("one")};
    Pool pool;
    const Dict1_ d1 = *pool(dict1(pairs)).as<Dict1_>();
    const Dict2_ d2 = *pool(dict2(pairs)).as<Dict2_>();
    auto check = [&](const auto& d, const char* form) {
        EXPECT_EQ(d.length(), 3u) << form;
        EXPECT_EQ(bytes_of(d.get("a")), i32(10)) << form;
        EXPECT_EQ(bytes_of(d.get(String_::new_(std::string(300, 'a')))), Bytes{}) << form;
        EXPECT_EQ(bytes_of(d.get(*pool(str_long("a")).narrow<String_>())), i32(10)) << form;  // another string form
        EXPECT_EQ(bytes_of(d.get(pool(i64(1)))), str_short("one")) << form;                    // another width
        EXPECT_FALSE(d.get("b")) << form;
        EXPECT_TRUE(d.contains_key("a")) << form;
        EXPECT_TRUE(d.contains_key(pool(u64(1)))) << form;
        EXPECT_FALSE(d.contains_key(pool(i32(2)))) << form;
        EXPECT_EQ(d.pretty_print(0, false).first, "{'a': 10, 'a': 20, 1: 'one'}") << form;
    };
    check(d1, "Dict1");
    check(d2, "Dict2");
}

TEST(ContiguousDicts, FieldOffsetOfADict2) {
    Pool pool;
    const Dict2_ d = *pool(dict2({str_short("x"), i32(1), str_short("name"), str_short("n")})).as<Dict2_>();
    EXPECT_EQ(d.offset_to_field_value("x"), 9u + 3u);
    EXPECT_EQ(d.offset_to_field_value("name"), 9u + 3u + 5u + 6u);
    EXPECT_FALSE(d.offset_to_field_value("nothing"));
}

TEST(ContiguousDicts, EmptyDictsAndTheForcedForm) {
    Pool pool;
    const Dict1_ d = *pool(dict1({})).as<Dict1_>();
    EXPECT_EQ(d.length(), 0u);
    EXPECT_EQ(d.pretty_print(0, false), (std::pair<std::string, bool>{"{}", false}));
    EXPECT_EQ(d.pretty_print(0, true), (std::pair<std::string, bool>{"{\n\n}", true}));
    EXPECT_FALSE(d.keys().next());
}

TEST(Sets, MembershipAndEmptiness) {
    Pool pool;
    struct Case {
        const char* what;
        Bytes set;
        bool empty;
        std::string text;
    };
    const Case cases[] = {
        {"empty Set1", set1({}), true, "set()"},
        {"empty Set2", set2({}), true, "set()"},
        {"only fillers", set1({{2, 5, 0, 0, 0}, {1}}), true, "set()"},
        {"Set1", set1({{1}, i32(1), str_short("s")}), false, "{1, 's'}"},
        {"Set2", set2({i32(1), str_short("s")}), false, "{1, 's'}"},
    };
    for (const Case& c : cases) {
        const Set_ set = *pool(c.set).narrow<Set_>();
        EXPECT_EQ(set.is_empty(), c.empty) << c.what;
        EXPECT_EQ(set.debug_text(), c.text) << c.what;
        EXPECT_EQ(set.contains(pool(i64(1))), !c.empty) << c.what;  // by meaning: Int64 1 finds Int32 1
        EXPECT_EQ(set.contains(pool(str_long("s"))), !c.empty) << c.what;
        EXPECT_FALSE(set.contains(pool(i32(2)))) << c.what;
    }
    const Set2_ empty_long = Set2_::from_iterator({});
    const ValueBytes b = empty_long.to_bytes();
    EXPECT_EQ(Bytes(b.begin(), b.end()), set2({}));
}
