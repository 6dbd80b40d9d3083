#include <gtest/gtest.h>

#include <string>

#include "fx/codebase_manager_v2/content_store.hpp"
#include "layout_types/inline_number.hpp"
#include "various/memory/entity_builders.hpp"

using namespace qel::fx::codebase_manager_v2;
namespace mem = qel::various::memory;
using qel::layout_types::Any0_;

namespace {

qel::layout_types::Entity_ function_record(std::string_view name) {
    const Any0_ v = Any0_::from(mem::EntityMut("FunctionDefinition", mem::Shelf::Default).add_field("name", name).freeze());
    return *v.narrow<qel::layout_types::Entity_>();
}

std::size_t entries(const Any0_& dict) { return dict.narrow<qel::layout_types::Dict_>()->length(); }

}  // namespace

// A record is stored once under its content key; a pair whose value is no record (stored by
// other means) never shows in a snapshot; a record past the store's room is refused whole.
TEST(ContentStore, KeysSnapshotsAndRoom) {
    const auto first = insert_function_spec(function_record("f"));
    ASSERT_TRUE(first.has_value());
    const std::size_t stored = content_store().len();
    const auto again = insert_function_spec(function_record("f"));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(Any0_::from(*again).repr(), Any0_::from(*first).repr());
    EXPECT_EQ(content_store().len(), stored);

    const Any0_ odd_value = qel::layout_types::int64_value(5);
    const auto ov = odd_value.to_bytes();
    const Any0_ odd_key = qel::layout_types::int64_value(6);
    const auto ok = odd_key.to_bytes();
    ASSERT_TRUE(content_store().insert({ok.begin(), ok.end()}, {ov.begin(), ov.end()}).has_value());
    EXPECT_EQ(content_store().len(), stored + 1);
    EXPECT_EQ(entries(function_spec_snapshot()), stored);
    EXPECT_EQ(entries(method_implementation_snapshot()), 0u);

    const auto too_big = insert_function_spec(function_record(std::string(3 << 20, 'x')));
    ASSERT_FALSE(too_big.has_value());
    EXPECT_NE(too_big.error().find("full"), std::string::npos) << too_big.error();
    EXPECT_EQ(content_store().len(), stored + 1);
}
