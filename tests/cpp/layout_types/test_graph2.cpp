// Graph2 blocks: the relation-list encoding byte, block sizes, the inspection entities and the
// refusals of malformed or truncated blocks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fx/type_store_manager/entity_type_encodings.hpp"
#include "kit/panic.hpp"
#include "layout_types/graph2.hpp"
#include "../test_values.hpp"
#include "various/memory/entity_builders.hpp"

using namespace qel::layout_types;
using namespace test_values;
namespace tsm = qel::fx::type_store_manager;

namespace {

std::string panic_text(const std::function<void()>& f) {
    try {
        f();
    } catch (const qel::Panic& p) {
        return p.message();
    }
    return "(no panic)";
}

ValueBytes span(const Bytes& b) { return {b.data(), b.size()}; }

// The inspection entities' type names are not built in: tokens are generated for them here.
class Graph2Blocks : public ::testing::Test {
protected:
    void SetUp() override { tsm::override_unknown_entity_type_policy_for_testing(tsm::UnknownEntityTypePolicy::Generate); }
    void TearDown() override { tsm::override_unknown_entity_type_policy_for_testing(std::nullopt); }

    static Bytes token(std::string_view name) {
        const auto t = qel::various::memory::entity_token_or_panic(name);
        return Bytes(t.begin(), t.end());
    }
    static Bytes entity(std::string_view name, std::initializer_list<Bytes> fields) {
        return entity_unidentified_fields(dict1(fields), token(name));
    }
    static Bytes inspect(const Bytes& block) {
        const auto e = to_graph2_block(span(block), 0).to_entity().to_bytes();
        return Bytes(e.begin(), e.end());
    }
};

TEST(Graph2Encoding, DecodesInlineCountAndOffsetEncoding) {
    struct Case { std::uint8_t byte; int count; std::string_view encoding; };
    const Case cases[] = {
        {0, 0, "UInt8"},   {4, 1, "UInt8"},   {2, 2, "UInt8"},    {6, 3, "UInt8"},  {1, 4, "UInt8"},
        {5, 5, "UInt8"},   {3, 6, "UInt8"},   {7, 7, "UInt8"},    {0x52, 2, "UInt48"}, {0x41, 4, "UInt40"},
        {0x18, 0, "Int16"}, {0x08, 0, "Int8"}, {95, 7, "Int48"},   {0x30, 0, "UInt32"},
    };
    for (const Case& c : cases) {
        const auto d = decode_from_byte(c.byte);
        EXPECT_EQ(d.inline_count.value_or(0), c.count) << int(c.byte);
        EXPECT_EQ(d.inline_count.has_value(), c.count != 0) << int(c.byte);
        EXPECT_EQ(to_string(d.offset_encoding), c.encoding) << int(c.byte);
    }
    for (int byte : {96, 0x60, 0xff})
        EXPECT_EQ(panic_text([&] { decode_from_byte(static_cast<std::uint8_t>(byte)); }), "Invalid offset encoding bits");
}

TEST(Graph2Sizes, EveryBlockKindThatHasASize) {
    struct Case { Bytes head; std::uint64_t size; };
    const Case cases[] = {
        {{245, 4}, 4},                 // UInt8 types, one inline UInt8 offset
        {{245, 1}, 10},                // four inline
        {{245, 0x41}, 26},             // the inline count holds for wide offsets too
        {{241, 0x52}, 22},             // UInt32 types, two UInt48 offsets
        {{243, 0, 79, 3}, 13},         // explicit length 3, UInt16 types, UInt8 offsets
        {{242, 0, 14, 2, 0, 0, 0, 0, 0, 0, 0}, 2 + 9 + 2 * 3},  // a UInt64 length value
        {{240, 0, 9, 0}, 4},           // an explicit length of zero
        {{252}, 1},
        {{246, 9}, 2},
        {{247, 9, 0}, 3},
        {{248, 1, 2, 3, 4, 5, 6}, 7},
        {entity_uid(), 16},
        {str_short("abc"), 5},
    };
    for (const Case& c : cases) {
        Bytes block = c.head;
        block.resize(c.size, 0);
        block.push_back(0);  // the stop byte after it: a block's size never depends on what follows
        EXPECT_EQ(to_graph2_block(span(block), 0).size(), c.size) << int(c.head[0]);
    }
}

TEST(Graph2Sizes, MalformedBlocksStopWithTheirReason) {
    struct Case { Bytes block; std::string message; };
    const std::string past = "Graph2 block at offset 0 runs past the end of the value";
    const Case cases[] = {
        {{241, 0, 17, 1, 'x', 0}, "invalid OutRelsBlock state: length must be a qel value int"},
        {{240, 0, 17, 1, 'x', 0}, "invalid InRelsBlock state: length must be a qel value int"},
        {{241, 0, 9, 0xff, 0}, "invalid OutRelsBlock state: length must be convertible a u64"},
        {{240, 0, 9, 0xff, 0}, "invalid InRelsBlock state: length must be convertible a u64"},
        {{241, 96, 0}, "Invalid offset encoding bits"},
        {{1, 0}, "not yet implemented"},
        {{250, 0}, "not yet implemented"},
        // Truncated blocks: the count, an explicit length or a link that the bytes do not hold.
        {{245, 1, 7, 7}, past},
        {{245, 0}, past},
        {{243, 0, 14, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, past},  // n × width overflows
        {{248, 1, 2}, past},
        {{17, 200, 'a'}, "Graph2 block at offset 0:"},
    };
    for (const Case& c : cases) {
        const std::string text = panic_text([&] { to_graph2_block(span(c.block), 0).size(); });
        EXPECT_EQ(text.substr(0, c.message.size()), c.message) << int(c.block[0]) << " " << text;
    }
    const Bytes stop = {0};
    EXPECT_EQ(panic_text([&] { to_graph2_block(span(stop), 0); }),
              "internal error: entered unreachable code: 💥 we should never reach a block header with value 0");
    EXPECT_EQ(panic_text([&] { to_graph2_block(span(stop), 1); }).substr(0, 25), "Graph2 block at offset 1 ");
}

TEST_F(Graph2Blocks, RelationListsInspectWithTheirWidths) {
    // One outgoing relation of type 7: the same two offset bytes FE FF read signed and unsigned.
    EXPECT_EQ(inspect({245, 0x1c, 7, 0xfe, 0xff}),
              entity("OutRelsBlock", {str_short("length"), u64(1), str_short("rel_type_encoding"), str_short("UInt8"),
                                      str_short("offset_encoding"), str_short("Int16"), str_short("rel_types"),
                                      array1({u8(7)}), str_short("offsets"), array1({i32(-2)})}));
    EXPECT_EQ(inspect({245, 0x14, 7, 0xfe, 0xff}),
              entity("OutRelsBlock", {str_short("length"), u64(1), str_short("rel_type_encoding"), str_short("UInt8"),
                                      str_short("offset_encoding"), str_short("UInt16"), str_short("rel_types"),
                                      array1({u8(7)}), str_short("offsets"), array1({u32(65534)})}));
    // Incoming, UInt16 types widened to UInt32, an explicit length of 2, Int40 and Int8 sources.
    EXPECT_EQ(inspect({242, 0x48, 79, 2, 1, 1, 2, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 5, 0, 0, 0, 0}),
              entity("InRelsBlock", {str_short("length"), u64(2), str_short("rel_type_encoding"), str_short("UInt16"),
                                     str_short("offset_encoding"), str_short("Int40"), str_short("rel_types"),
                                     array1({u32(257), u32(2)}), str_short("sources"), array1({i64(-1), i64(5)})}));
    EXPECT_EQ(inspect({240, 0x0c, 1, 0, 0, 0, 0x80}),
              entity("InRelsBlock", {str_short("length"), u64(1), str_short("rel_type_encoding"), str_short("UInt32"),
                                     str_short("offset_encoding"), str_short("Int8"), str_short("rel_types"),
                                     array1({u32(1)}), str_short("sources"), array1({i8(-128)})}));
    EXPECT_EQ(inspect({241, 0x5c, 1, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff}),
              entity("OutRelsBlock", {str_short("length"), u64(1), str_short("rel_type_encoding"), str_short("UInt32"),
                                      str_short("offset_encoding"), str_short("Int48"), str_short("rel_types"),
                                      array1({u32(1)}), str_short("offsets"), array1({i64(-2)})}));
    EXPECT_EQ(panic_text([&] { inspect({240, 0, 9, 0xff, 0}); }),
              "invalid InRelsBlock state: length must be convertible to a u64");
    EXPECT_EQ(panic_text([&] { inspect({241, 0, 9, 0xff, 0}); }),
              "invalid OutRelsBlock state: length must be convertible a u64");
}

TEST_F(Graph2Blocks, OtherBlocksInspectAsTheirKind) {
    EXPECT_EQ(inspect({252}), entity("ExtensionGroup", {str_short("size"), i32(1)}));
    EXPECT_EQ(inspect({246, 9}),
              entity("NextExtensionGroup", {str_short("offset_encoding"), str_short("UInt8"), str_short("offset"), u8(9)}));
    EXPECT_EQ(inspect({247, 1, 2}), entity("NextExtensionGroup", {str_short("offset_encoding"), str_short("UInt16"),
                                                                  str_short("offset"), u32(0x201)}));
    EXPECT_EQ(inspect({248, 1, 0, 0, 0, 0, 1}), entity("NextExtensionGroup", {str_short("offset_encoding"), str_short("UInt48"),
                                                                              str_short("offset"), u64(0x10000000001)}));
    EXPECT_EQ(inspect(entity_uid()), entity("EntityBlock", {str_short("value"), entity_uid()}));
    EXPECT_EQ(inspect(array1({str_short("a")})), entity("ValueBlock", {str_short("value"), array1({str_short("a")})}));
    // A value block whose nested value claims more than the block holds is refused before the
    // inspection copies it.
    EXPECT_EQ(panic_text([&] { inspect({40, 3, 17, 5, 'a'}); }).substr(0, 25), "Graph2 block at offset 0:");
}

}  // namespace
