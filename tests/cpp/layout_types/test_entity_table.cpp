#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "layout_types/container_walkers.hpp"
#include "layout_types/entity_store.hpp"
#include "layout_types/entity_table.hpp"
#include "layout_types/inline_number.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/allocator.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/entity_builders.hpp"

namespace qel::layout_types::entity_table {
namespace {

namespace mem = various::memory;

constexpr std::array<std::uint8_t, 5> kToken = {1, 2, 3, 4, 5};

Any0_ text(const char* s) { return to_any0(union_types::to_String(s)); }
Any0_ array(std::vector<Any0_> v) { return to_any0(mem::array_from_iter(v)); }
Any0_ int64(std::int64_t v) { return int64_value(v); }
Any0_ u32(std::uint32_t v) { return inline_number<std::uint32_t>(13, v); }

Dict_ dict(std::vector<std::pair<Any0_, Any0_>> pairs) {
    mem::DictMut_ d = mem::DictMut(mem::Shelf::Default);
    for (const auto& [k, v] : pairs) d = std::move(d).insert(k, v);
    return std::move(d).freeze();
}

// ET(01..05)[uid requirement, 'age': Int64], closed.
struct Schema {
    std::vector<std::uint8_t> bytes;
    RefinedEntityType_ handle() const { return *qel_value_from_pointer_no_copy(bytes.data()).as<RefinedEntityType_>(); }
};
Schema age_schema(std::uint8_t uid = 1) {
    static const std::uint8_t int64_type[] = {47, 0, 11};
    Schema s{{66, 1, 1, 2, 3, 4, 5, 0, uid}};
    const Any0_ d = array({array({inline_number<std::int8_t>(9, 1), text("age"), qel_value_from_pointer_no_copy(int64_type)})});
    const ValueBytes b = d.to_bytes();
    s.bytes.insert(s.bytes.end(), b.begin(), b.end());
    return s;
}

Any0_ person(std::int64_t age, const char* uid = nullptr) {
    if (uid) {
        auto e = mem::EntityMut(kToken, mem::Shelf::Default).add_platonic_uid_generic(uid);
        return Any0_::from(std::move(*e).change_type_to_entity_platonic_fields().add_field("age", int64(age)).freeze());
    }
    return Any0_::from(mem::EntityMut(kToken, mem::Shelf::Default).add_field("age", int64(age)).freeze());
}

EntityTable_ build(const Schema& s, std::vector<std::pair<Any0_, Any0_>> entities, const Dict_& indexes,
                   std::uint64_t next = 1ull << 40) {
    auto t = from_qel_values(s.handle(), indexes, uint64_value(next), dict(std::move(entities)));
    if (!t) ADD_FAILURE() << t.error().display();
    return *t;
}

// A table over a copy of (possibly changed) bytes.
EntityTable_ table_at(const std::vector<std::uint8_t>& bytes) {
    return *qel_value_from_pointer_no_copy(bytes.data()).as<EntityTable_>();
}

std::vector<std::uint8_t> bytes_of(const EntityTable_& t) {
    const ValueBytes b = Any0_::from(t).to_bytes();
    return {b.begin(), b.end()};
}

TEST(EntityTable, ShortBytesFailEveryHeaderReader) {
    const std::vector<std::uint8_t> short_table = {110, 16, 8, 0, 0, 0, 0, 0};
    const EntityTable_ t = table_at(short_table);
    const std::string text = "Invalid EntityTable layout: value is shorter than fixed header";
    EXPECT_EQ(entity_count(t), 0u);
    EXPECT_EQ(row_data_offset(t).error().display(), text);
    EXPECT_EQ(schema(t).error().display(), text);
    EXPECT_EQ(next_local_id(t).error().display(), text);
    EXPECT_EQ(row(t, 0).error().display(), text);
    EXPECT_EQ(lookup_physical(t, inline_number<std::uint8_t>(79, 0), u32(0)).error().display(), text);
    EXPECT_EQ(declared_indexes(t).error().display(), text);
    EXPECT_EQ(pretty_print(t, 0), std::make_pair("<" + text + ">", false));
    const std::vector<std::uint8_t> outside = {110, 16, 12, 0, 0, 0, 0, 0, 12, 0, 0, 0};
    EXPECT_EQ(schema(table_at(outside)).error().display(), "Invalid EntityTable layout: row_data_offset is outside value");
}

TEST(EntityTable, LocalIdCellsAreReadInTheirOwnWidth) {
    const Schema s = age_schema();
    const std::uint64_t big = 1ull << 32;
    const EntityTable_ t = build(s, {{uint64_value(big), person(1)}, {u32(7), person(2)}}, dict({}));
    EXPECT_EQ(*local_id_at(t, 0), 7u);
    EXPECT_EQ(*local_id_at(t, 1), big);
    EXPECT_EQ(*next_local_id(t), 1ull << 40);
    // Rewrite the big id's UInt64 cell to hold 7: a malformed cell, read without crossing it.
    std::vector<std::uint8_t> b = bytes_of(t);
    const std::uint8_t cell[] = {14, 0, 0, 0, 0, 1, 0, 0, 0};
    auto at = std::search(b.begin() + (b[8] | b[9] << 8), b.end(), std::begin(cell), std::end(cell));
    ASSERT_NE(at, b.end());
    at[1] = 7;
    at[5] = 0;
    EXPECT_EQ(local_id_at(table_at(b), 1).error().display(),
              "Invalid EntityTable layout: row 1 uses UInt64 for an ID that fits UInt32");
    EXPECT_EQ(row(t, 2).error().display(), "Invalid EntityTable layout: row 2 is missing or not an Array");
}

TEST(EntityTable, LooksEntitiesUpByLocalIdUidAndDeclaredIndex) {
    const Schema s = age_schema();
    const char* uid = "43657436a67864532541";
    const EntityTable_ t = build(s, {{u32(9), person(30)}, {u32(2), person(30, uid)}, {u32(5), person(40)}},
                                 dict({{text("age"), text("non_unique")}}));
    ASSERT_EQ(entity_count(t), 3u);
    auto by_age = entities_by(t, IndexSelector::single("age"), inline_number<std::int8_t>(9, 30));
    ASSERT_TRUE(by_age) << by_age.error().display();
    ASSERT_EQ(by_age->size(), 2u);
    // Ascending row position, which is ascending local id: the identified entity first.
    EXPECT_EQ((*by_age)[0].variant(), Any0Variant::EntityUidFields);
    EXPECT_EQ((*by_age)[1].variant(), Any0Variant::EntityLocalNameFields);
    EXPECT_EQ(entities_by(t, IndexSelector::single("age"), int64(31))->size(), 0u);
    EXPECT_EQ(entities_by(t, IndexSelector::combined({"age", "age"}), int64(1)).error().display(),
              "Invalid EntityTable index: no such index");

    auto five = get_local(t, 5);
    ASSERT_TRUE(five && *five);
    EXPECT_EQ((**five).as<EntityLocalNameFields_>()->to_bytes()[7], 13);  // named by a UInt32
    EXPECT_FALSE(*get_local(t, 6));
    EXPECT_EQ((**identity_local(t, 5)).variant(), Any0Variant::EntityLocalName);

    EntityUid_ id;
    const std::uint8_t payload[] = {0x43, 0x65, 0x74, 0x36, 0xa6, 0x78, 0x64, 0x53, 0x25, 0x41};
    id.bytes[0] = 33;
    std::memcpy(id.bytes.data() + 1, kToken.data(), 5);
    std::memcpy(id.bytes.data() + 6, payload, 10);
    auto found = identity_identified_entity(t, id);
    ASSERT_TRUE(found && *found);
    EXPECT_TRUE(std::ranges::equal((**found).to_bytes(), ValueBytes(id.bytes.data(), 16)));
    EXPECT_EQ((**get_identified_entity(t, id)).repr(), (*by_age)[0].repr());
    id.bytes[1] = 9;  // another entity type: none, whatever the payload
    EXPECT_FALSE(*get_identified_entity(t, id));

    auto declared = declared_indexes(t);
    ASSERT_TRUE(declared);
    ASSERT_EQ(declared->size(), 1u);
    EXPECT_TRUE(declared->front().non_unique);
    EXPECT_EQ(declared->front().columns, std::vector<std::uint32_t>{2});
    EXPECT_EQ(identities(t)->length(), 3u);
}

TEST(EntityTable, FailedBuildsLeaveTheFrontierAndFinishedOnesStartThere) {
    const Schema s = age_schema(3);  // no UID allowed
    const Dict_ indexes = dict({{text("age"), text("non_unique")}});
    const Dict_ refused = dict({{u32(1), person(1)}, {u32(2), person(2, "43657436a67864532541")}});
    const Dict_ accepted = dict({{u32(1), person(1)}, {u32(2), person(2)}});
    const std::uint64_t before = mem::get_shelf_allocator_frontier_this_thread();
    auto bad = from_qel_values(s.handle(), indexes, uint64_value(9), refused);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().display(), "Invalid EntityTable entity: entity at local id 2 violates schema UID-payload constraint");
    EXPECT_EQ(mem::get_shelf_allocator_frontier_this_thread(), before);
    auto good = from_qel_values(s.handle(), indexes, uint64_value(9), accepted);
    ASSERT_TRUE(good);
    const std::uint64_t start = reinterpret_cast<std::uint64_t>(Any0_::from(*good).to_bytes().data());
    // Nothing of the build lies between the old frontier and the table.
    EXPECT_LE(start - before, 64u);
    EXPECT_EQ(mem::get_shelf_allocator_frontier_this_thread() - start, Any0_::from(*good).to_bytes().size());
}

TEST(EntityTable, OutsideBytesCheckLooksIntoEveryPart) {
    const Schema s = age_schema();
    const EntityTable_ t = build(s, {{u32(1), person(1)}}, dict({{text("age"), text("unique")}}));
    std::vector<std::uint8_t> b = bytes_of(t);
    auto parts = entity_table_parts(b);
    ASSERT_TRUE(parts) << parts.error();
    // Directory, schema, next local id, three sections, the row data.
    EXPECT_EQ(parts->size(), 7u);
    EXPECT_TRUE(checked_nested_sizes(b));
    std::vector<std::uint8_t> cut = b;
    cut.resize(b.size() - 3);
    cut[2] = static_cast<std::uint8_t>(cut.size());
    EXPECT_FALSE(checked_nested_sizes(cut));
}

TEST(EntityStore, OutsideBytesCheckMeasuresTheTablesBeforeLookingInside) {
    // A store whose tables start with a byte that names no layout (found by the fuzzer).
    for (const char* h : {"6e200a000000000000000000000000000000001e2b363100"}) {
        std::vector<std::uint8_t> b;
        for (std::size_t i = 0; h[i]; i += 2) b.push_back(static_cast<std::uint8_t>(std::stoi(std::string(h + i, 2), nullptr, 16)));
        EXPECT_FALSE(checked_nested_sizes(b)) << h;
        EXPECT_FALSE(checked_nested_sizes_plain(b)) << h;
    }
}

TEST(EntityStore, CutStoresFailTheirTablesReader) {
    const Schema s = age_schema();
    const EntityTable_ t = build(s, {{u32(1), person(1)}}, dict({}));
    EntityType_ type = EntityType_::from_token(kToken.data());
    auto store = entity_store::from_qel_values(dict({{Any0_::from(type), Any0_::from(t)}}));
    ASSERT_TRUE(store) << store.error().display();
    const ValueBytes whole = Any0_::from(*store).to_bytes();
    std::vector<std::uint8_t> cut(whole.begin(), whole.end() - 1);
    cut[2] = static_cast<std::uint8_t>(cut.size());
    cut[3] = static_cast<std::uint8_t>(cut.size() >> 8);
    const EntityStore_ broken = *qel_value_from_pointer_no_copy(cut.data()).as<EntityStore_>();
    EXPECT_EQ(entity_store::tables(broken).error().display(),
              "Invalid EntityStore layout: embedded tables size does not match store size");
    const std::vector<std::uint8_t> tiny = {110, 32, 7, 0, 0, 0, 0, 0};  // claims 7 bytes
    EXPECT_EQ(entity_store::tables(*qel_value_from_pointer_no_copy(tiny.data()).as<EntityStore_>()).error().display(),
              "Invalid EntityStore layout: value is shorter than fixed header");
    auto entries = entity_store::entries(*store);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_TRUE(std::ranges::equal(Any0_::from(entries->front().second).to_bytes(), Any0_::from(t).to_bytes()));
}

}  // namespace
}  // namespace qel::layout_types::entity_table
