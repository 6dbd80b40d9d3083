#include "various/indented_string.hpp"

#include <gtest/gtest.h>

using namespace qel::various;

namespace {

std::string outcome(std::string_view text, std::optional<std::string_view> marker) {
    auto r = parse_indented_string(text, marker);
    return r ? "ok:" + *r : "err:" + r.error();
}

}  // namespace

TEST(IndentedString, Parses) {
    const std::string less = "err:Line 1 has less indentation than the closing line.";
    struct Case { std::string_view in; std::optional<std::string_view> marker; std::string out; };
    const Case cases[] = {
        {"\n  abc\n    def\n  ", std::nullopt, "ok:abc\n  def"},
        {"\nabc\n", std::nullopt, "ok:abc"},
        {"abc\n  ", std::nullopt, less},
        {"abc\n", std::nullopt, "ok:abc"},
        {"\n  abc\n  x\n", std::nullopt, "ok:  abc\n  x"},                 // width 0 keeps all spaces
        {"\n  abc\n  d\n", "\\", "ok:  abc\n  d"},
        {"\n  a\n  b\n  x", std::nullopt, "err:only spaces allowed after the very last line break"},
        {"ab", std::nullopt, "err:only spaces allowed after the very last line break"},
        {"   ", std::nullopt, "ok:"},
        {"", std::nullopt, "err:Input string should have at least 1 line"},
        {"\n    a\n    b\n  c\n    ", std::nullopt, "err:Line 4 has less indentation than the closing line."},
        {"\n    a\n  \n\n    b\n    ", std::nullopt, "ok:a\n\n\nb"},         // short blank lines become empty
        {"\r\n  abc\r\n    def\r\n  ", std::nullopt, "ok:abc\n  def"},
        {"\n  one \\\n      two\n  ", "\\", "ok:one two"},                   // all leading spaces go
        {"\n  one \\\n      two\n  ", std::nullopt, "ok:one \\\n    two"},
        {"\n  a\\\\\n  b\\\\\n  c\n  ", "\\\\", "ok:abc"},
        {"\n  a\\\n  \\\n  b\n  ", "\\", "ok:ab"},                            // a join can meet the next marker
        {"\n  x\\\n  ", "\\", "ok:"},                                        // the marker swallows the closing line
        {"\n  x\n  ", "", "ok:"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c.in, c.marker), c.out) << '"' << c.in << '"';
}
