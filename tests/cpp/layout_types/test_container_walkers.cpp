#include "layout_types/container_walkers.hpp"

#include <gtest/gtest.h>

#include "../test_values.hpp"

using namespace qel::layout_types;
using namespace test_values;

namespace {

// Each pair as the concatenated encodings of key and value.
std::vector<Bytes> pairs(IteratorItemsDict1 it) {
    std::vector<Bytes> out;
    while (auto kv = it.next()) {
        ValueBytes k = kv->first.to_bytes(), v = kv->second.to_bytes();
        Bytes b(k.begin(), k.end());
        b.insert(b.end(), v.begin(), v.end());
        out.push_back(b);
    }
    return out;
}

}  // namespace

TEST(DictItems, EveryDictFormAndFillerBlocks) {
    const Bytes a5 = cat({str_short("a"), u8(5)}), e6 = cat({str_short("e"), u8(6)});
    // The hashed form from the layout's worked example: two one-byte slots, then the pairs.
    const Bytes dict3 = {0x52, 0x03, 0x20, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0x02, 0x01,
                         0xFF, 0xFF, 0x00, 0x05, 0x11, 0x01, 0x61, 0x4F, 0x05, 0x11, 0x01, 0x65, 0x4F, 0x06};
    struct Case {
        const char* what;
        Bytes dict;
        std::vector<Bytes> want;
    };
    const Case cases[] = {
        {"empty Dict1", dict1({}), {}},
        {"Dict1", dict1({a5, e6}), {a5, e6}},
        {"Dict2", dict2({a5, e6}), {a5, e6}},
        {"fillers before, between and after pairs", dict1({{1}, {2, 3, 0}, a5, {1, 1}, e6, {3, 9, 0, 0, 0, 0, 0, 0, 0}}), {a5, e6}},
        {"only a filler", dict1({{2, 5, 0, 0, 0}}), {}},
        {"Dict3 item region", dict3, {a5, e6}},
    };
    for (const Case& c : cases) {
        Pool pool;
        Any0_ d = pool(c.dict);
        auto dict = d.narrow<Dict_>();
        ASSERT_TRUE(dict) << c.what;
        EXPECT_EQ(pairs(dict_items(*dict)), c.want) << c.what;
    }
}

TEST(DictItems, MalformedRegionsStopInsteadOfReadingPast) {
    struct Case {
        Bytes dict;
        std::string want;
    };
    const std::string oob = "💥💥💥 iterator out of bounds for IteratorItemsDict1. We never should land here.💥💥💥";
    const Case cases[] = {
        {dict1({str_short("a")}), oob},                       // a key without its value
        {dict1({str_short("a"), {17, 9, 'x'}}), oob},         // a value running past the region
        {dict1({{2, 9, 0}}), oob},                            // a filler running past the region
        {dict1({{2, 1}}), "invalid SpaceU8 block size: 1"},
    };
    for (const Case& c : cases) {
        Pool pool;
        Any0_ d = pool(c.dict);
        EXPECT_EQ(panic_text([&] { pairs(dict_items(*d.narrow<Dict_>())); }), c.want);
    }
}

TEST(DictIterators, KeysValuesAndOffsetsWalkTheSamePairs) {
    const Bytes a = str_short("a"), e = str_long("e");
    struct Case {
        const char* what;
        Bytes dict;
        std::size_t region_start;  // where the first entry starts
    };
    const Case cases[] = {
        {"Dict1", dict1({a, u8(5), e, i32(6)}), 2},
        {"Dict2", dict2({a, u8(5), e, i32(6)}), 9},
        {"fillers first", dict1({{1, 1, 1}, a, u8(5), e, i32(6)}), 5},
    };
    for (const Case& c : cases) {
        Pool pool;
        const auto region = dict_item_region(*pool(c.dict).narrow<Dict_>());
        IteratorKeysDict1 keys(region);
        IteratorValuesDict1 values(region);
        IteratorItemsDictOffsets offsets(region);
        std::vector<Bytes> got_keys, got_values;
        while (auto k = keys.next()) got_keys.emplace_back(k->to_bytes().begin(), k->to_bytes().end());
        while (auto v = values.next()) got_values.emplace_back(v->to_bytes().begin(), v->to_bytes().end());
        EXPECT_EQ(got_keys, (std::vector<Bytes>{a, e})) << c.what;
        EXPECT_EQ(got_values, (std::vector<Bytes>{u8(5), i32(6)})) << c.what;
        using Offsets = std::pair<std::uint64_t, std::uint64_t>;
        const std::uint64_t k0 = c.region_start, v0 = k0 + a.size(), k1 = v0 + 2, v1 = k1 + e.size();
        EXPECT_EQ(offsets.next(), (Offsets{k0, v0})) << c.what;
        EXPECT_EQ(offsets.next(), (Offsets{k1, v1})) << c.what;
        // The end is final for every iterator.
        for (int i = 0; i < 2; ++i) {
            EXPECT_FALSE(offsets.next()) << c.what;
            EXPECT_FALSE(keys.next()) << c.what;
            EXPECT_FALSE(values.next()) << c.what;
        }
    }
    EXPECT_FALSE(IteratorKeysDict1().next());  // over no dict
}

TEST(DictIterators, OutOfBoundsNamesTheIterator) {
    Pool pool;
    const auto region = dict_item_region(*pool(dict1({str_short("a")})).narrow<Dict_>());  // a key without value
    auto text = [](const char* name) {
        return std::string("💥💥💥 iterator out of bounds for ") + name + ". We never should land here.💥💥💥";
    };
    EXPECT_EQ(panic_text([&] { IteratorKeysDict1(region).next(); }), text("IteratorKeysDict1"));
    EXPECT_EQ(panic_text([&] { IteratorValuesDict1(region).next(); }), text("IteratorValuesDict1"));
    EXPECT_EQ(panic_text([&] { IteratorItemsDictOffsets(region).next(); }), text("IteratorItemsDictOffsets"));
}

TEST(DictIterators, KeysToSetTakesTheRemainingKeys) {
    Pool pool;
    const auto region = dict_item_region(*pool(dict1({str_short("a"), i32(1), str_short("b"), i32(2), str_short("b"), i32(3)})).narrow<Dict_>());
    IteratorKeysDict1 it(region);
    it.next();
    const Set_ rest = it.to_set();
    const ValueBytes got = to_any0(rest).to_bytes();
    EXPECT_EQ(Bytes(got.begin(), got.end()), set1({str_short("b"), str_short("b")}));  // duplicates kept
    EXPECT_FALSE(it.next());
    EXPECT_EQ(it.cursor(), it.end());
}

TEST(EntityItems, FieldsOfEachForm) {
    const Bytes x1 = cat({str_short("x"), i32(1)});
    struct Case {
        const char* what;
        Bytes entity;
        std::vector<Bytes> want;
    };
    const Case cases[] = {
        {"without fields", entity_uid(), {}},
        {"unidentified, without fields", entity_unidentified(), {}},
        {"local name, without fields", entity_local_name(str_short("n")), {}},
        {"unidentified with fields", entity_unidentified_fields(dict1({x1})), {x1}},
        {"uid with fields", entity_uid_fields(dict2({x1, x1})), {x1, x1}},
        {"local name with fields after the name", entity_local_name_fields(str_long("name"), dict1({x1})), {x1}},
        {"empty fields dict", entity_uid_fields(dict1({})), {}},
    };
    for (const Case& c : cases) {
        Pool pool;
        auto e = pool(c.entity).to_Entity();
        ASSERT_TRUE(e) << c.what;
        EXPECT_EQ(pairs(entity_items(*e)), c.want) << c.what;
    }
}

TEST(SetElements, BothForms) {
    Pool pool;
    for (const Bytes& set : {set1({i8(1), {1}, str_short("s")}), set2({i8(1), str_short("s")})}) {
        IteratorArray1 it = set_elements(*pool(set).narrow<Set_>());
        std::vector<Any0Variant> got;
        while (auto v = it.next()) got.push_back(v->variant());
        EXPECT_EQ(got, (std::vector<Any0Variant>{Any0Variant::Int8, Any0Variant::StringShort}));
    }
}
