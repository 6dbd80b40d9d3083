// The dict union over its three forms: lookups, length, walks, merge; entity fields as a dict.
#include <gtest/gtest.h>

#include "../test_values.hpp"
#include "layout_types/container_walkers.hpp"
#include "various/memory/dict3_builder.hpp"

using namespace qel::layout_types;
using namespace test_values;

namespace {

Bytes bytes_of(const Dict_& d) {
    const ValueBytes b = d.to_bytes();
    return Bytes(b.begin(), b.end());
}

Dict_ dict3_of(Pool& pool, std::initializer_list<std::pair<Bytes, Bytes>> pairs) {
    qel::various::memory::Dict3Builder b;
    for (const auto& [k, v] : pairs) EXPECT_TRUE(b.add_key_val_no_duplicate_key_check(pool(k), pool(v)).has_value());
    return *Any0_::from(std::move(b).build()).narrow<Dict_>();
}

Dict_ dict_at(Pool& pool, Bytes b) { return *pool(std::move(b)).narrow<Dict_>(); }

}  // namespace

TEST(DictUnion, AnswersAlikeForEveryForm) {
    Pool pool;
    const std::initializer_list<Bytes> pairs = {str_short("a"), i32(1), str_short("b"), i32(2), str_short("a"), i32(3)};
    const Dict_ forms[] = {dict_at(pool, dict1(pairs)), dict_at(pool, dict2(pairs)),
                           dict3_of(pool, {{str_short("a"), i32(1)}, {str_short("b"), i32(2)}, {str_short("a"), i32(3)}})};
    for (const Dict_& d : forms) {
        EXPECT_EQ(d.length(), 3u);  // a repeated key counts each time
        EXPECT_FALSE(d.is_empty());
        EXPECT_EQ(into_i64(*d.get("a")), 1);
        EXPECT_EQ(into_i64(*d.get(pool(str_long("b")))), 2);
        EXPECT_FALSE(d.get("z"));
        IteratorValuesDict1 values = d.values();
        std::vector<std::int64_t> seen;
        while (auto v = values.next()) seen.push_back(*into_i64(*v));
        EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 3}));
        EXPECT_EQ(d.debug_text(), "{'a': 1, 'b': 2, 'a': 3}");
    }
    EXPECT_TRUE(dict_at(pool, dict1({})).is_empty());
    EXPECT_TRUE(dict3_of(pool, {}).is_empty());
}

TEST(DictUnion, MergeKeepsTheFirstOperandsOtherKeysThenAllOfTheSecond) {
    Pool pool;
    const Dict_ ab = dict_at(pool, dict1({str_short("a"), i32(1), str_short("b"), i32(2)}));
    const Dict_ bc = dict_at(pool, dict1({str_short("b"), i32(3), str_short("c"), i32(4)}));
    const Bytes abc = dict1({str_short("a"), i32(1), str_short("b"), i32(3), str_short("c"), i32(4)});
    EXPECT_EQ(bytes_of(ab.merge(bc)), abc);
    EXPECT_EQ(bytes_of(ab.merge(dict3_of(pool, {{str_short("b"), i32(3)}, {str_short("c"), i32(4)}}))), abc);
    EXPECT_EQ(bytes_of(dict_at(pool, dict1({})).merge(bc)), bytes_of(bc));
    EXPECT_EQ(bytes_of(ab.merge(dict_at(pool, dict2({})))), bytes_of(ab));
    // A Dict3 mapping "k" to an error value without identity does not hold "k": both pairs stay.
    const Bytes error = error_without_uid(dict1({}));
    const Dict_ k = dict_at(pool, dict1({str_short("k"), i32(1)}));
    const Dict_ merged = k.merge(dict3_of(pool, {{str_short("k"), error}}));
    EXPECT_EQ(bytes_of(merged), dict1({str_short("k"), i32(1), str_short("k"), error}));
    EXPECT_EQ(into_i64(*merged.get("k")), 1);
    // Small operands whose pairs reach 256 bytes give the long form.
    const std::string long_text(200, 'x');
    const Dict_ big = dict_at(pool, dict1({str_short("p"), str_short(long_text)})).merge(
        dict_at(pool, dict1({str_short("q"), str_short(long_text)})));
    EXPECT_EQ(big.which(), DictMember::Dict2);
}

TEST(EntityDictMethods, FieldsOrNothing) {
    Pool pool;
    const Entity_ with = *pool(entity_unidentified_fields(dict1({str_short("f"), i32(7)}))).to_Entity();
    IteratorKeysDict1 keys = with.keys();
    auto first = keys.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first->narrow<String_>()->as_str().data(), 'f');
    EXPECT_FALSE(keys.next());
    EXPECT_FALSE(pool(entity_unidentified()).to_Entity()->keys().next());
    EXPECT_FALSE(pool(entity_uid()).to_Entity()->items().next());
}
