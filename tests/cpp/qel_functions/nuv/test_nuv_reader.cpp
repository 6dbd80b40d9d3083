#include <gtest/gtest.h>

#include <string>

#include "../../test_values.hpp"
#include "kit/panic.hpp"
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
