// The Graph2 check: header, offsets and their order, the relation-type tables against each other
// (an encoding stored in any integer width), and graphs whose header or tables claim more than
// the graph holds, read from a buffer of exactly the graph's size.
#include <fmt/format.h>

#include <memory>

#include "qel_functions/inspection/validate_layout.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/dict3_builder.hpp"
#include "validation_test_support.hpp"

using namespace qel::layout_types;
using namespace validation_test;
namespace ins = qel::qel_functions::inspection;
namespace mem = qel::various::memory;

namespace {

struct Row {
    bool out;
    std::string rel;
    Bytes third;  // the encoding in the inverse table's key, or a String
};

Any0_ key(bool out, const Any0_& third) {
    const std::uint8_t flag[2] = {8, static_cast<std::uint8_t>(out ? 1 : 0)};
    return to_any0(mem::ArrayMut(mem::Shelf::Default)
                       .append(qel_value_from_pointer_no_copy(flag))
                       .append(Any0_::from(*EntityType_::new_("Person")))
                       .append(third)
                       .freeze());
}

Bytes table(const std::vector<std::pair<Any0_, Any0_>>& pairs) {
    if (pairs.empty()) return hex("52031400000000000000000000000000" "0101ffff");
    mem::Dict3Builder builder;
    for (const auto& [k, v] : pairs) (void)builder.add_key_val_no_duplicate_key_check(k, v);
    return std::move(builder).build_to_vec();
}

Any0_ text(std::string_view s) { return to_any0(String_::new_(s)); }
Any0_ number(const Bytes& encoded) { return qel_value_from_pointer(encoded.data()); }
Bytes u8(std::uint8_t v) { return {79, v}; }
Bytes u32(std::uint32_t v) { return {13, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), 0, 0}; }

void put48(Bytes& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 6; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Header, the two tables, empty entity list and hash map, six bytes before the blocks, a stop byte.
Bytes graph2(const Bytes& forward, const Bytes& inverse) {
    const Bytes empty = table({});
    Bytes g(64, 0);
    g[0] = 83;
    g[1] = 2;
    g.insert(g.end(), forward.begin(), forward.end());
    const std::size_t inv = g.size();
    g.insert(g.end(), inverse.begin(), inverse.end());
    const std::size_t list = g.size();
    g.insert(g.end(), empty.begin(), empty.end());
    const std::size_t hashmap = g.size();
    g.insert(g.end(), empty.begin(), empty.end());
    g.insert(g.end(), 6, 0);
    const std::size_t blocks = g.size();
    g.push_back(0);
    put48(g, 34, g.size());
    put48(g, 40, blocks);
    put48(g, 46, inv);
    put48(g, 52, list);
    put48(g, 58, hashmap);
    return g;
}

std::string check(const Bytes& g) {
    auto exact = std::make_unique<std::uint8_t[]>(g.size());
    std::memcpy(exact.get(), g.data(), g.size());
    return outcome(ins::validate_graph2(Graph2_::at(exact.get())));
}

using Graph2Checks = Fixture;

TEST_F(Graph2Checks, RelationTablesAgainstEachOther) {
    const Any0_ knows = text("knows"), likes = text("likes");
    const Bytes forward = table({{key(true, knows), number(u8(7))}});
    struct Case { Bytes inverse; Bytes forward; std::string expected; };
    const Case cases[] = {
        // The forward table keeps the encoding as a UInt8, the inverse key as a UInt32.
        {table({{key(true, number(u32(7))), knows}}), forward, "Nil"},
        {table({{key(true, number(u32(7))), likes}}), forward,
         "RelationEncodingsValidationFailed: Inconsistent relation type encodings: key [is_out_rel=True, et=ET.Person, "
         "rel_type=knows] maps to 7 in rt_encodings, but inverse key maps to likes in rt_encodings_inv"},
        {table({{key(false, number(u32(7))), knows}}), forward,
         "RelationEncodingsValidationFailed: Missing inverse entry: key [is_out_rel=True, et=ET.Person, rel_type=knows] "
         "maps to 7 in rt_encodings, but no corresponding entry in rt_encodings_inv"},
        {table({{key(true, number(u32(7))), knows}, {key(false, number(u32(9))), likes}}), forward,
         "RelationEncodingsValidationFailed: Missing original entry: inverse key [is_out_rel=False, et=ET.Person, "
         "encoding=9] maps to likes in rt_encodings_inv, but no corresponding entry in rt_encodings"},
        {table({{key(true, number(u32(7))), knows}, {key(true, number(u32(8))), knows}}), forward,
         "RelationEncodingsValidationFailed: Inconsistent relation encodings: inverse key [is_out_rel=True, et=ET.Person, "
         "encoding=8] maps to knows, but original key maps to 7 in rt_encodings"},
        // The forward table is checked whole before the inverse one.
        {table({{key(true, number(u32(7))), likes}, {key(false, number(u32(9))), likes}}), forward,
         "RelationEncodingsValidationFailed: Inconsistent relation type encodings: key [is_out_rel=True, et=ET.Person, "
         "rel_type=knows] maps to 7 in rt_encodings, but inverse key maps to likes in rt_encodings_inv"},
        {table({}), table({{knows, number(u8(7))}}),
         "RelationEncodingsValidationFailed: Malformed entry 0 in rt_encodings: expected [is_out_rel, et, rel_type] "
         "mapping to an encoding below 2^32"},
    };
    for (const Case& c : cases) EXPECT_EQ(check(graph2(c.forward, c.inverse)), c.expected);
}

TEST_F(Graph2Checks, HeaderOffsetsAndExtents) {
    const Bytes ok = graph2(table({}), table({}));
    auto with = [&](std::size_t at, std::uint64_t v) {
        Bytes g = ok;
        put48(g, at, v);
        return g;
    };
    Bytes wrong_header = ok;
    wrong_header[0] = 82;
    wrong_header[1] = 3;
    Bytes not_a_table = ok;
    not_a_table[84] = 0x29;
    Bytes long_table = ok;
    long_table[86] = 0xff;
    Bytes short_graph(40, 0);
    short_graph[0] = 83;
    short_graph[1] = 2;
    put48(short_graph, 34, 40);
    struct Case { Bytes bytes; std::string expected; };
    const Case cases[] = {
        {ok, "Nil"},
        {wrong_header, "MetadataValidationFailed: Invalid header code: (82, 3), expected (83, 2)"},
        {with(46, 64), "MetadataValidationFailed: Offset ordering is incorrect"},
        {with(40, 124), "MetadataValidationFailed: Offset ordering is incorrect"},
        {with(58, 151), "MetadataValidationFailed: entity_hashmap_offset (151) exceeds graph size (151)"},
        {short_graph, "MetadataValidationFailed: size (40) is less than the 64-byte graph header"},
        {not_a_table, "MetadataValidationFailed: relation_type_encodings_inv at offset 84 is not a Dict3"},
        {long_table,
         "MetadataValidationFailed: relation_type_encodings_inv at offset 84 with size 255 extends beyond graph size (151)"},
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.bytes), c.expected);
}

}  // namespace
