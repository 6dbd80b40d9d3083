#include "layout_types/entity_text_forms.hpp"

#include <gtest/gtest.h>

#include <string>

#include "various/memory/entity_builders.hpp"

using namespace qel::layout_types;
using namespace qel::various::memory;

namespace {
const EntityToken kCity = {0x19, 0x47, 0x21, 0x06, 0xe2};      // a built-in name
const EntityToken kNameless = {0x01, 0x02, 0x03, 0x04, 0x05};  // no name for it anywhere
}  // namespace

TEST(EntityTextForms, Forms) {
    struct Case { Any0_ value; std::string text; };
    const Case cases[] = {
        {Any0_::from(EntityMut(kCity, Shelf::Default).add_field("name", std::string_view("Ada")).freeze()),
         "ET.City(name='Ada')"},
        {Any0_::from(EntityMut(kCity, Shelf::Default).change_type_to_entity_unidentified_fields().freeze()), "ET.City()"},
        {Any0_::from(EntityMut(kNameless, Shelf::Default).change_type_to_entity_unidentified_fields().freeze()),
         "ET('0102030405')()"},
        {Any0_::from((*EntityMut(kCity, Shelf::Default).add_platonic_uid_from_str("🍃-43657436a67864532541"))
                         .add_field("a", std::int32_t{1})
                         .freeze()),
         "ET.City('🍃-43657436a67864532541', a=1)"},
        {Any0_::from(EntityMut(kCity, Shelf::Default).add_local_name(std::string_view("x")).freeze()), "ET.City('x')"},
        {Any0_::from(EntityMut(kCity, Shelf::Default).add_local_name(std::string_view("x")).add_field("k", true).freeze()),
         "ET.City('x', k=True)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.repr(), c.text);
}

TEST(EntityTextForms, LongEntitiesPutOneFieldPerLine) {
    Any0_ v = Any0_::from(EntityMut(kCity, Shelf::Default)
                              .add_field("description", std::string_view(std::string(60, 'd')))
                              .add_field("n", std::int32_t{7})
                              .freeze());
    auto [text, multiline] = v.pretty_print(1, false);
    EXPECT_TRUE(multiline);
    EXPECT_EQ(text, "ET.City(\n    description='" + std::string(60, 'd') + "',\n    n=7\n  )");
}
