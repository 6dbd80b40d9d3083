#include "layout_types/element_adapters.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "../test_values.hpp"

using namespace test_values;
using namespace qel::layout_types;

namespace {

ArrayIterator elements(Pool& pool, const Bytes& array) { return pool(array).narrow<Array_>()->into_iter(); }

IteratorItemsDict1 pairs(Pool& pool, const Bytes& dict) { return dict_items(*pool(dict).narrow<Dict_>()); }

// A layout type object naming a one-byte header (Int32 for 10).
Bytes layout_type(std::uint8_t code) { return {47, 0, code}; }

}  // namespace

TEST(ElementAdapters, DisciplinesStopWhereTheyShould) {
    const std::vector<int> items = {1, 2, 3, 4};
    int visited = 0;
    auto until_three = [&](int i) -> std::expected<int, std::string> {
        ++visited;
        if (i == 3) return std::unexpected(std::string("three"));
        return i * 10;
    };
    auto failed = collect_fallible(ListSource<int>(items), until_three);
    EXPECT_EQ(failed.error(), "three");
    EXPECT_EQ(visited, 3);  // the element after the failing one is never visited
    auto odd_only = [](int i) { return i % 2 ? std::optional<int>(i) : std::nullopt; };
    EXPECT_FALSE(collect_optional(ListSource<int>(items), odd_only));
    const std::vector<int> none;
    EXPECT_EQ(*collect_fallible(ListSource<int>(none), until_three), std::vector<int>{});
    EXPECT_EQ(*collect_optional(ListSource<int>(none), odd_only), std::vector<int>{});
    EXPECT_EQ(collect_plain(ListSource<int>(items), [](int i) { return -i; }), (std::vector<int>{-1, -2, -3, -4}));
}

TEST(ElementAdapters, TableColumnsSelectorsAndPostingRows) {
    Pool pool;
    EXPECT_EQ(columns_from_qel(elements(pool, array1({str_short("a"), i32(5)}))).error(),
              "column 1 must be a String, got Int32(5)");
    EXPECT_EQ(*columns_from_qel(elements(pool, array1({str_short("a"), str_long("b")}))),
              (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(columns_from_qel(elements(pool, array1({})))->empty());
    EXPECT_EQ(index_selector_columns_from_qel(elements(pool, array1({nil()}))).error(),
              "index selector column 0 must be a String, got " + debug_form(pool(nil())));
    EXPECT_EQ(lookup_physical_rows(elements(pool, array1({u64(3), i64(4)}))).error(), "posting row is not UInt64");
    EXPECT_EQ(*lookup_physical_rows(elements(pool, array1({u64(3), u64(UINT64_MAX)}))),
              (std::vector<std::uint64_t>{3, UINT64_MAX}));
    EXPECT_EQ(entity_index_selector_fields(elements(pool, array1({str_short("a"), i32(1)}))).error(),
              "composite selector fields must be Strings");
    EXPECT_EQ(*entity_index_selector_fields(elements(pool, array1({str_medium("x")}))), std::vector<std::string>{"x"});
    // Each array's encoding copied whole.
    const Bytes arr = array1({i8(1), nil()});
    const Array_ a = *pool(arr).narrow<Array_>();
    EXPECT_EQ(table_array_encodings(std::span<const Array_>(&a, 1)), std::vector<Bytes>{arr});
}

TEST(ElementAdapters, EntityStorePairsMatchKeysToTableSchemas) {
    Pool pool;
    const Bytes type_a = cat({{30}, kToken}), type_b = cat({{30}, kOtherToken});
    // A table whose schema names type A (tag 1), type B (tag 2) or cannot be read (tag 3).
    auto table = [](std::uint8_t tag) { return Bytes{110, 16, 9, 0, 0, 0, 0, 0, tag}; };
    SchemaEntityType schema = [&](const EntityTable_& t) -> std::expected<EntityType_, std::string> {
        switch (t.to_bytes()[8]) {
        case 1: return *pool(type_a).as<EntityType_>();
        case 2: return *pool(type_b).as<EntityType_>();
        default: return std::unexpected(std::string("Invalid EntityTable schema: unreadable"));
        }
    };
    const std::string a_text = pool(type_a).as<EntityType_>()->pretty_print().first;
    const std::string b_text = pool(type_b).as<EntityType_>()->pretty_print().first;
    auto good = entity_store_pairs(pairs(pool, dict1({type_a, table(1), type_b, table(2)})), schema, StoreWalk::Entries);
    ASSERT_TRUE(good);
    ASSERT_EQ(good->size(), 2u);
    EXPECT_EQ((*good)[1].second.to_bytes()[8], 2);
    struct Case {
        Bytes dict;
        std::string from_values, entries;
    };
    const Case cases[] = {
        {dict1({str_short("a"), table(1)}), "key " + pool(str_short("a")).repr() + " is not a concrete EntityType",
         "table key is not EntityType"},
        {dict1({type_a, i32(1)}), "value for " + a_text + " is not an EntityTable", "value for " + a_text + " is not EntityTable"},
        {dict1({type_a, table(2)}), "key " + a_text + " does not match table schema " + b_text,
         "key " + a_text + " does not match embedded table schema " + b_text},
        {dict1({type_a, table(3)}), "Invalid EntityTable schema: unreadable", "Invalid EntityTable schema: unreadable"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entity_store_pairs(pairs(pool, c.dict), schema, StoreWalk::FromQelValues).error(), c.from_values);
        EXPECT_EQ(entity_store_pairs(pairs(pool, c.dict), schema, StoreWalk::Entries).error(), c.entries);
    }
}

TEST(ElementAdapters, FunctionMethodsAndLambdaArguments) {
    Pool pool;
    const Bytes method = dict1({str_short("signature"), array1({layout_type(10)}), str_short("implementation"), str_short("f")});
    const Bytes no_impl = dict1({str_short("signature"), array1({layout_type(10)})});
    const Bytes not_array = dict1({str_short("signature"), i32(1), str_short("implementation"), nil()});
    EXPECT_FALSE(methods_from_content(elements(pool, array1({method, no_impl}))));
    EXPECT_FALSE(methods_from_content(elements(pool, array1({not_array}))));
    EXPECT_FALSE(methods_from_content(elements(pool, array1({i32(1)}))));
    auto one = methods_from_content(elements(pool, array1({method})));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ(function_method_texts(*one, 0, false), std::vector<std::string>{"(Int32): 'f'"});

    auto named = [](std::string_view n) { return entity_unidentified_fields(dict1({str_short("name"), str_short(n)})); };
    EXPECT_EQ(*lambda_argument_names(elements(pool, array1({named("x"), named("y")}))),
              (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(lambda_argument_names(elements(pool, array1({named("x"), entity_unidentified_fields(dict1({}))}))));
    EXPECT_FALSE(lambda_argument_names(elements(pool, array1({str_short("x")}))));
}

TEST(ElementAdapters, FourierSamples) {
    Pool pool;
    Bytes complex{99};
    put(complex, 1.0);
    put(complex, 2.0);
    auto read = fourier_samples(elements(pool, array1({i8(1), f64(2.5), f32(0.5f), complex})), "fft");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (std::vector<std::complex<double>>{{1, 0}, {2.5, 0}, {0.5, 0}, {1, 2}}));
    Any0_ text = pool(str_short("a"));
    EXPECT_EQ(fourier_samples(elements(pool, array1({i8(1), str_short("a")})), "ifft").error(),
              "ifft expects an Array of Int, Float, or ComplexFloat64 values; received " + debug_form(text));
    EXPECT_EQ(panic_text([&] { (void)fourier_samples(elements(pool, array1({u64(1ull << 63)})), "fft"); }),
              "called `Option::unwrap()` on a `None` value");
}

TEST(ElementAdapters, FieldItemsNamesAndSequenceItems) {
    Pool pool;
    auto items = rendered_field_items(pairs(pool, dict1({str_short("what"), str_short("failed"), str_short("n"), i32(2)})), 0);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "what='failed'");
    EXPECT_EQ(items[1].text, "n=2");
    EXPECT_EQ(panic_text([&] { rendered_field_items(pairs(pool, dict1({i8(1), nil()})), 0); }).rfind("a field name", 0), 0u);

    const Bytes keys = dict1({str_short("a"), nil(), str_long("b"), nil()});
    EXPECT_EQ(field_name_texts(pool(keys).narrow<Dict_>()->keys()), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(panic_text([&] { field_name_texts(pool(dict1({i8(1), nil()})).narrow<Dict_>()->keys()); }),
              "called `Option::unwrap()` on a `None` value");

    const Bytes thereafter = entity_unidentified_fields(dict1({str_short("name"), str_short("thereafter")}));
    auto seq = sequence_items(elements(pool, array1({array1({i32(1), str_short("a")}), array1({i32(2), nil()}),
                                                     array1({i32(3), thereafter, i32(4)})})),
                              thereafter);
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_EQ(std::get<SequenceNamed>(seq[0].first).name, "a");
    EXPECT_TRUE(std::holds_alternative<SequenceUnnamed>(seq[1].first));
    EXPECT_TRUE(std::holds_alternative<SequenceThereafter>(seq[2].first));
    EXPECT_EQ(seq[2].second.to_bytes()[0], 10);
    EXPECT_EQ(panic_text([&] { sequence_items(elements(pool, array1({array1({nil(), i32(5)})})), thereafter); }),
              "internal error: entered unreachable code");
    EXPECT_EQ(panic_text([&] { sequence_items(elements(pool, array1({array1({nil()})})), thereafter); }),
              "called `Option::unwrap()` on a `None` value");
}

TEST(ElementAdapters, RefinedFieldLines) {
    Pool pool;
    auto field = [&](std::int8_t flag, const Bytes& name) { return pool(array1({i8(flag), name, layout_type(10)})); };
    EXPECT_EQ(refined_field_line(field(2, str_short("age")), 0, RefinedFieldsOf::DictB), "'age?': Int32");
    EXPECT_EQ(refined_field_line(field(1, str_short("age")), 0, RefinedFieldsOf::FXType), "'age': Int32");
    EXPECT_EQ(refined_field_line(field(3, str_short("tags")), 0, RefinedFieldsOf::ErrorType), "'tags_': {Int32}");
    EXPECT_EQ(refined_field_line(field(4, str_short("tags")), 0, RefinedFieldsOf::EntityType), "'tags_': [Int32]");
    EXPECT_EQ(refined_field_lines(elements(pool, array1({array1({i8(1), str_short("a"), layout_type(10)})})), 0,
                                  RefinedFieldsOf::DictB),
              std::vector<std::string>{"'a': Int32"});
    struct Broken {
        Any0_ field;
        RefinedFieldsOf of;
        std::string panic;
    };
    const Broken broken[] = {
        {field(5, str_short("age")), RefinedFieldsOf::DictB, "internal error: entered unreachable code: invalid flag code in RefinedDictB fields"},
        {field(0, str_short("age")), RefinedFieldsOf::EntityType, "internal error: entered unreachable code: invalid flag code in RefinedEntityType fields"},
        {pool(array1({i8(1), str_short("a")})), RefinedFieldsOf::DictB, "internal error: entered unreachable code: invalid field structure in RefinedDictB"},
        {pool(array1({i32(1), str_short("a"), nil()})), RefinedFieldsOf::FXType, "internal error: entered unreachable code"},
        {field(1, i32(1)), RefinedFieldsOf::ErrorType, "called `Option::unwrap()` on a `None` value"},
        {pool(i8(1)), RefinedFieldsOf::DictB, "called `Option::unwrap()` on a `None` value"},
    };
    for (const Broken& b : broken) EXPECT_EQ(panic_text([&] { refined_field_line(b.field, 0, b.of); }), b.panic);
}

TEST(ElementAdapters, MultiIndexTableRowsAreIndentedAndClosedByCommas) {
    Pool pool;
    const Dict_ row = *pool(dict1({str_short("a"), i32(1)})).narrow<Dict_>();
    const std::string rendered = to_any0(row).pretty_print(2, true).first;
    ASSERT_EQ(rendered, "{\n      'a': 1\n    }");
    EXPECT_EQ(multi_index_table_row_texts(std::span<const Dict_>(&row, 1), 0),
              std::vector<std::string>{"    {\n          'a': 1\n        },"});
    // Width 3: rendered at (3 + 4) / 2 = 3, lines indented by 7.
    EXPECT_EQ(multi_index_table_row_texts(std::span<const Dict_>(&row, 1), 3),
              std::vector<std::string>{"       {\n               'a': 1\n             },"});
}
