#include "union_types/type_string_pretty.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout_types/any0.hpp"
#include "union_types/type_string.hpp"
#include "various/indented_string.hpp"

using namespace qel::union_types;

namespace {

std::string a(std::size_t n, char c = 'a') { return std::string(n, c); }

std::vector<std::size_t> sizes(const std::vector<std::string>& pieces) {
    std::vector<std::size_t> out;
    for (const auto& p : pieces) out.push_back(p.size());
    return out;
}

}  // namespace

TEST(StringTextForms, OneLineLiteral) {
    struct Case { std::string_view in, out; };
    const Case cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {R"(say "hi")", R"('say "hi"')"},            // only double quotes: no escapes
        {"it's", R"("it's")"},                       // only single quotes: double-quoted
        {R"(it's "x")", R"('it\'s "x"')"},           // both: single quotes escaped
        {"\t\n\r\\", R"('\t\n\r\\')"},
        {"\x07\x0c\x7f\xc3\xa9", "'\x07\x0c\x7f\xc3\xa9'"},  // everything else raw
    };
    for (const auto& c : cases) EXPECT_EQ(format_python_string_literal(c.in), c.out);
}

TEST(StringTextForms, ChoosesTheFormByLengthAndLineFeeds) {
    using R = std::pair<std::string, bool>;
    EXPECT_EQ(string_pretty_print(a(79), 0), R("'" + a(79) + "'", false));
    EXPECT_EQ(string_pretty_print("a\nb", 3), R(R"('a\nb')", false));
    EXPECT_EQ(string_pretty_print(a(80), 0), R("(\n  '" + a(80) + "'\n)", true));
    EXPECT_EQ(string_pretty_print(a(80), 1), R("(\n    '" + a(80) + "'\n  )", true));
    EXPECT_EQ(string_pretty_print(a(170), 0),
              R("(\n  '" + a(80) + "'\n  '" + a(80) + "'\n  '" + a(10) + "'\n)", true));
    // Each piece of the column picks its own quote.
    EXPECT_EQ(string_pretty_print(a(80) + "'", 0).first, "(\n  '" + a(80) + "'\n  \"'\"\n)");

    const std::string text = a(49) + "\n" + a(50, 'b');
    EXPECT_EQ(string_pretty_print(text, 0), R("String(indented='''\n" + a(49) + "\n" + a(50, 'b') + "\n''')", true));
    EXPECT_EQ(string_pretty_print(text, 1),
              R("String(indented='''\n  " + a(49) + "\n  " + a(50, 'b') + "\n  ''')", true));
    // A final line feed leaves an empty last line.
    EXPECT_EQ(string_pretty_print(a(79, 'b') + "\n", 0).first, "String(indented='''\n" + a(79, 'b') + "\n\n''')");
}

TEST(StringTextForms, LongLinesOfABlockAreCutWithADeclaredMarker) {
    EXPECT_EQ(string_pretty_print("x\n" + a(200), 0).first,
              "String(linebreak='\\\\', indented='''\nx\n" + a(80) + "\\\\\n" + a(80) + "\\\\\n" + a(40) + "\n''')");
    // A single backslash in the text makes the marker two backslashes; both are written doubled.
    EXPECT_EQ(string_pretty_print("a\\b\n" + a(90, 'c'), 1).first,
              "String(linebreak='\\\\\\\\', indented='''\n  a\\\\b\n  " + a(80, 'c') + "\\\\\\\\\n  " + a(10, 'c') +
                  "\n  ''')");
}

TEST(StringTextForms, BlockQuoteAvoidsTripleRunsInTheBody) {
    EXPECT_EQ(string_pretty_print("'''\n" + a(80), 0).first, "String(indented=\"\"\"\n'''\n" + a(80) + "\n\"\"\")");
    EXPECT_EQ(string_pretty_print("x'''y\"\"\"z\\'w''\n" + a(80), 0).first,
              "String(indented='''\n" R"(x\'\'\'y"""z\\\'w'')" "\n" + a(80) + "\n''')");
}

TEST(StringTextForms, CutsIntoComposablePieces) {
    EXPECT_EQ(sizes(split_into_compose_string(a(200), 80)), (std::vector<std::size_t>{80, 80, 40}));
    auto with_lf = split_into_compose_string(a(10) + "\n" + a(100, 'b'), 80);
    EXPECT_EQ(sizes(with_lf), (std::vector<std::size_t>{11, 80, 20}));
    EXPECT_EQ(with_lf[0], a(10) + "\n");
    std::string heavy = "e";
    for (int i = 0; i < 50; ++i) heavy += "\xCC\x81";  // one cluster of 101 bytes
    EXPECT_EQ(split_into_compose_string(heavy + "xy", 80), (std::vector<std::string>{heavy, "xy"}));
    EXPECT_EQ(split_into_compose_string("ab\r\ncd", 3), (std::vector<std::string>{"ab", "\r\n", "cd"}));
    EXPECT_TRUE(split_into_compose_string("", 80).empty());
    std::string euros;
    for (int i = 0; i < 30; ++i) euros += "\xE2\x82\xAC";
    EXPECT_EQ(sizes(split_into_compose_string(euros, 80)), (std::vector<std::size_t>{78, 12}));
}

TEST(StringTextForms, LineRendering) {
    LineRendering plain(a(300), 1);
    EXPECT_EQ(plain.render(a(80)), a(80));
    EXPECT_FALSE(plain.marker());
    EXPECT_EQ(plain.render(a(81)), a(80) + "\\\n  a");
    EXPECT_EQ(plain.render(a(200)), a(80) + "\\\n  " + a(80) + "\\\n  " + a(40));
    EXPECT_EQ(plain.marker(), "\\");

    LineRendering single("x\\y\n" + a(81), 0);
    EXPECT_EQ(single.render(a(81)), a(80) + "\\\\\n" + "a");
    EXPECT_EQ(single.marker(), "\\\\");

    // Every run of 1 to 79 backslashes taken: no marker, the line comes back whole.
    LineRendering full(a(79, '\\') + "\n" + a(81), 0);
    EXPECT_EQ(full.render(a(81)), a(81));
    EXPECT_FALSE(full.marker());
}

// The indented block reads back, marker included, as the text it was made from.
TEST(StringTextForms, IndentedBlockReadsBack) {
    std::string long_line;
    for (int i = 0; i < 25; ++i) long_line += "abcdefghi.";
    const std::string text = "first\n" + long_line + "\n\nlast";
    for (std::size_t indentation : {0u, 2u}) {
        std::string block = string_pretty_print(text, indentation).first;
        const std::string open = "indented='''";
        std::size_t from = block.find(open) + open.size();
        std::size_t to = block.rfind("''')");
        std::string quoted = block.substr(from, to - from), content;
        for (std::size_t i = 0; i < quoted.size(); ++i) {  // undo the doubling of backslashes
            content.push_back(quoted[i]);
            if (quoted[i] == '\\') ++i;
        }
        EXPECT_EQ(qel::various::parse_indented_string(content, "\\"), text) << block;
    }
}

TEST(StringTextForms, StringUnionPrintsItsTextLossily) {
    const std::vector<std::uint8_t> enc = {18, 3, 0, 'a', 0xFF, '\''};
    auto s = *qel::layout_types::qel_value_from_pointer_no_copy(enc.data()).narrow<String_>();
    EXPECT_EQ(s.pretty_print(0, true), std::make_pair(std::string("\"a\xEF\xBF\xBD'\""), false));
    EXPECT_EQ(qel::layout_types::StringMedium_::at(enc.data()).pretty_print(0, false).first, "\"a\xEF\xBF\xBD'\"");
}
