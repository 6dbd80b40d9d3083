#include "layout_types/container_text_forms.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "various/memory/builders.hpp"

using namespace qel::layout_types;
using namespace qel::various::memory;

TEST(ContainerTextForms, OneLineUpTo80BytesThenOneItemPerLine) {
    EXPECT_EQ(to_any0(ArrayMut(Shelf::Default).freeze()).repr(), "[]");
    EXPECT_EQ(to_any0(ArrayMut(Shelf::Default).append(std::int32_t{1}).append(std::int32_t{2}).append(std::int32_t{3}).freeze()).repr(),
              "[1, 2, 3]");
    EXPECT_EQ(array_pretty_print(ArrayMut(Shelf::Default).freeze(), 0, true).first, "[\n\n]");
    EXPECT_EQ(to_any0(SetMut(Shelf::Default).freeze()).repr(), "set()");
    EXPECT_EQ(to_any0(DictMut(Shelf::Default).insert(std::string_view("a"), true).freeze()).repr(), "{'a': True}");

    // A one-line form of exactly 80 bytes stays on one line; 81 bytes spread over lines, each
    // item at the next indentation.
    auto one_string = [](std::size_t n) { return ArrayMut(Shelf::Default).append(std::string(n, 'x')).freeze(); };
    EXPECT_FALSE(array_pretty_print(one_string(76), 0, false).second);  // ['xx…'] = 76 + 4
    auto [text, multiline] = array_pretty_print(one_string(77), 1, false);
    EXPECT_TRUE(multiline);
    EXPECT_EQ(text, "[\n    '" + std::string(77, 'x') + "'\n  ]");
}
