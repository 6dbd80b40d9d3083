#include <gtest/gtest.h>

#include <vector>

#include "layout_types/inline_number.hpp"
#include "layout_types/layout_handle.hpp"
#include "layout_types/multi_index_table.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"

namespace qel::layout_types {
namespace {

namespace mem = various::memory;

Any0_ text(const char* s) { return to_any0(union_types::to_String(s)); }

MultiIndexTable_ people() {
    std::vector<Any0_> rows;
    for (int i = 0; i < 3; ++i) {
        std::vector<Any0_> row{int64_value(i), text(i == 2 ? "b" : "a")};
        rows.push_back(to_any0(mem::array_from_iter(row)));
    }
    std::vector<IndexSpec> specs{{IndexSelector::single("id"), IndexKind::Unique},
                                 {IndexSelector::single("g"), IndexKind::NonUnique}};
    auto t = mit_build({"id", "g"}, specs, mem::array_from_iter(rows));
    EXPECT_TRUE(t.has_value());
    return *t;
}

TEST(MultiIndexTable, BuildsAndLooksUpInPlace) {
    const MultiIndexTable_ t = people();
    EXPECT_EQ(mit_row_count(t), 3u);
    EXPECT_EQ(mit_columns(t), (std::vector<std::string>{"id", "g"}));
    EXPECT_EQ(*mit_matching_row_ids_by_index(t, IndexSelector::single("g"), text("a")),
              (std::vector<std::uint64_t>{0, 1}));
    EXPECT_EQ(**mit_row_id_by(t, IndexSelector::single("id"), int64_value(2)), 2u);
    auto missing = mit_index_offset(t, IndexSelector::combined({"a", "b"}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "No index declared for [\"a\", \"b\"]. Available indexes: ['id', 'g']");
    EXPECT_EQ(selector_debug_text(IndexSelector::combined({"a", "q\""})), "Combined([\"a\", \"q\\\"\"])");
    EXPECT_EQ(indent_block("  ", "a\r\nb\n"), "  a\n  b");
}

// The shared check of outside bytes looks into a table nested in another value as into the
// table itself: its rows are checked like any nested value.
TEST(MultiIndexTable, NestedTablesPassTheSharedCheck) {
    const ValueBytes whole = Any0_::from(people()).to_bytes();
    std::vector<std::uint8_t> outer{41};
    const std::uint64_t n = whole.size();
    for (int i = 0; i < 8; ++i) outer.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    outer.insert(outer.end(), whole.begin(), whole.end());
    EXPECT_TRUE(checked_nested_sizes(outer).has_value());
    // A row cell claiming to be an unknown header is refused inside the nested table.
    std::vector<std::uint8_t> broken = outer;
    broken[broken.size() - 3] = 0xFD;
    EXPECT_FALSE(checked_nested_sizes(broken).has_value());
    std::vector<std::uint8_t> no_directory = outer;
    no_directory[9 + 12] = 7;
    auto refused = checked_nested_sizes(no_directory);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "MultiIndexTable index directory is not a Dict3");
}

}  // namespace
}  // namespace qel::layout_types
