#include <gtest/gtest.h>

#include <string>

#include "../../test_values.hpp"
#include <cstring>

#include "kit/panic.hpp"
#include "layout_types/expression_nodes.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "layout_types/pipeline_values.hpp"
#include "layout_types/uids.hpp"
#include "qel_functions/nuv/parser.hpp"

using namespace test_values;
namespace nuv = qel::qel_functions::nuv;

namespace {

Bytes bytes_of(const qel::layout_types::Any0_& v) {
    auto b = v.to_bytes();
    return Bytes(b.begin(), b.end());
}

std::string reading_panic(std::string_view text) {
    try {
        nuv::parse_nuv_bytes(text, false);
    } catch (const qel::Panic& p) {
        return p.message();
    }
    return "no panic";
}

}  // namespace

TEST(NuvReader, PlainEntryReadsAndReportsUnframedFailures) {
    auto v = nuv::read_nuv("[1, 'a' 'b']", false);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(bytes_of(*v), bytes_of(nuv::parse_nuv("[1, 'ab']", false)));
    EXPECT_EQ(nuv::read_nuv("[1 2]", false).error(), "expected comma or closing delimiter in Nuv sequence");
}

TEST(NuvReader, BytesFromOutsideMustBeUtf8) {
    // A stray continuation byte inside a string literal would otherwise become a string value
    // that is not UTF-8.
    EXPECT_EQ(reading_panic("'a\x80'"), "Failed to parse Nuv in 'parse_nuv': \"Nuv source is not valid UTF-8\"");
    EXPECT_EQ(reading_panic("'a\xc3'"), "Failed to parse Nuv in 'parse_nuv': \"Nuv source is not valid UTF-8\"");
    EXPECT_EQ(bytes_of(nuv::parse_nuv_bytes("'\xc3\xa9'", false)), bytes_of(nuv::parse_nuv("'\\xe9'", false)));
}

TEST(NuvReader, HazardsAreFoundAcrossBlockBoundaries) {
    // Quotes and backslashes at every offset of several 16-byte blocks: each text is one string.
    for (std::size_t lead = 0; lead < 40; ++lead) {
        const std::string content = std::string(lead, 'x') + "\\\\\\'\"" + std::string(lead % 7, 'y') + "\\n";
        const std::string text = "'" + content + "'";
        auto v = nuv::read_nuv(text, false);
        ASSERT_TRUE(v.has_value()) << text;
        const std::string expected = std::string(lead, 'x') + "\\'\"" + std::string(lead % 7, 'y') + "\n";
        EXPECT_EQ(bytes_of(*v), bytes_of(nuv::Parser::materialize_string(expected))) << text;
    }
}

namespace {

namespace lt = qel::layout_types;
namespace en = qel::layout_types::expression_nodes;

lt::QelOpEmptyUID_ first_op() {
    lt::QelOpEmptyUID_ op;
    op.bytes[0] = 24;
    const auto uid = lt::SnapshotUID_::new_("🧊-05f9b2037381e6fd82ae-547665765756754367657671").value().bytes;
    std::memcpy(op.bytes.data() + 1, uid.data(), 22);
    return op;
}

}  // namespace

TEST(NuvReader, TopLevelChainsAndBareQelOpsAreCollected) {
    nuv::Parser p("", false);
    const lt::Any0_ op = lt::Any0_::from(first_op());
    const lt::Any0_ terms[] = {op, op};
    auto collected = p.collect_top_level(lt::Any0_::from(lt::qelop_chain_new(terms)));
    ASSERT_TRUE(collected.has_value());
    ASSERT_EQ(collected->variant(), lt::Any0Variant::CollectingOp);
    // The chain's terms as one array, then the Nil terminal marker.
    const auto parts = lt::sequence_elements(collected->ptr_to_data().value());
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].narrow<lt::Array_>()->length(), 2u);
    EXPECT_EQ(parts[1].variant(), lt::Any0Variant::Nil);

    // A bare op is called without arguments; its partial application is collected the same way.
    auto bare = p.collect_top_level(op);
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->variant(), lt::Any0Variant::CollectingOp);

    // Other values are the result unchanged.
    auto plain = nuv::read_nuv("[1]", false);
    EXPECT_EQ(bytes_of(*p.collect_top_level(*plain)), bytes_of(*plain));
}

TEST(NuvReader, TopLevelZExpressionPipesIntoTheBareCollect) {
    nuv::Parser p("", false);
    const lt::Any0_ z = lt::qel_value_from_pointer_no_copy(en::write_expression(61, en::node_token(en::Node::Z), {}));
    auto collected = p.collect_top_level(z);
    ASSERT_TRUE(collected.has_value());
    ASSERT_EQ(collected->variant(), lt::Any0Variant::ZExpression);
    const lt::Any0_ root = en::root_at(collected->ptr_to_data().value());
    EXPECT_TRUE(en::is_node(root, en::Node::Pipe));
    EXPECT_TRUE(en::is_node(*en::field_of(root, "lhs"), en::Node::Z));
    const lt::Any0_ rhs = *en::field_of(root, "rhs");
    ASSERT_TRUE(en::is_node(rhs, en::Node::Value));
    EXPECT_EQ(en::field_of(rhs, "value")->variant(), lt::Any0Variant::CollectingOp);
}
