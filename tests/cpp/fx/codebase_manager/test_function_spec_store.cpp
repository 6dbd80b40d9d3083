#include <gtest/gtest.h>

#include <cstring>

#include "../../test_values.hpp"
#include "fx/codebase_manager/function_spec_store.hpp"
#include "layout_types/uids.hpp"

using namespace qel::fx::codebase_manager;
using namespace test_values;

namespace {

qel::layout_types::EntitySnapshot_ key_of(std::string_view uid_text) {
    auto uid = qel::layout_types::SnapshotUID_::new_(uid_text).value();
    qel::layout_types::EntitySnapshot_ key;
    const auto bytes = function_key(uid.bytes);
    std::memcpy(key.bytes.data(), bytes.data(), 28);
    return key;
}

}  // namespace

// Every successful merge or insert raises the revision by one, an empty merge included; a write
// the database refuses panics, stores nothing and leaves the revision alone.
TEST(FunctionSpecStore, RevisionAndRefusedWrites) {
    const auto key = key_of("🧊-00000000000000000a01-547665765756754367657671");
    const std::uint64_t r0 = function_spec_revision();
    const Bytes empty = dict1({});
    merge_into_function_spec_store(qel::layout_types::qel_value_from_pointer_no_copy(empty.data())
                                       .narrow<qel::layout_types::Dict_>()
                                       .value());
    EXPECT_EQ(function_spec_revision(), r0 + 1);

    const Bytes spec = array1({});
    insert_into_function_spec_store(key, qel::layout_types::qel_value_from_pointer_no_copy(spec.data()));
    EXPECT_EQ(function_spec_revision(), r0 + 2);
    EXPECT_TRUE(get_from_function_spec_store(key));

    const auto other = key_of("🧊-00000000000000000a02-547665765756754367657671");
    const Bytes huge = str_long(std::string(5 * 1024 * 1024, 'x'));
    const std::string text = panic_text(
        [&] { insert_into_function_spec_store(other, qel::layout_types::qel_value_from_pointer_no_copy(huge.data())); });
    EXPECT_TRUE(text.starts_with("Failed to insert a legacy function specification: the database is full: ")) << text;
    EXPECT_EQ(function_spec_revision(), r0 + 2);
    EXPECT_FALSE(function_spec_bytes(function_key(qel::layout_types::SnapshotUID_::new_(
                                                      "🧊-00000000000000000a02-547665765756754367657671")
                                                      .value()
                                                      .bytes)));
}
