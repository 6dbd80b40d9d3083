#include <gtest/gtest.h>

#include <string>

#include "fx/type_store_manager/entity_type_encoding.hpp"

using namespace qel::fx::type_store_manager;

TEST(EntityTypeBootstrap, AnswersItsFifteenNamesBothWays) {
    const std::pair<const char*, EntityTypeToken> table[] = {
        {"Z", {0xb4, 0x7b, 0x4e, 0x93, 0x45}},
        {"City", {0x19, 0x47, 0x21, 0x06, 0xe2}},
        {"Unit", {0xa5, 0xc0, 0x7d, 0xd9, 0x66}},
        {"Color", {0xa2, 0x49, 0xa0, 0x8c, 0xa3}},
        {"Country", {0xc6, 0x63, 0xc7, 0x9b, 0xa3}},
        {"Currency", {0x2b, 0x52, 0xc4, 0xa1, 0xc3}},
        {"MemWrite", {0x6a, 0x49, 0x63, 0xde, 0x63}},
        {"DictDatabase", {0x6f, 0xfc, 0x1c, 0xa6, 0xf8}},
        {"MmapAnonymous", {0x47, 0xe9, 0x0e, 0xb3, 0xc3}},
        {"ShelfAllocator", {0xe4, 0xd7, 0x46, 0x04, 0xd1}},
        {"MethodDefinition", {0xe7, 0xb1, 0x2b, 0x77, 0xc7}},
        {"ScratchAllocator", {0xd4, 0x78, 0xd8, 0xb4, 0x31}},
        {"FunctionDefinition", {0x4c, 0x1f, 0x77, 0x11, 0x05}},
        {"MathematicalConcept", {0x52, 0xa9, 0x1c, 0xc8, 0xb8}},
        {"MethodDefinitionPython", {0x9d, 0x23, 0x9e, 0x5d, 0x6b}},
    };
    for (const auto& [name, token] : table) {
        EXPECT_EQ(entity_type_lookup_bootstrap(name), token) << name;
        EXPECT_EQ(entity_type_name_lookup_bootstrap(token), std::string_view(name));
        EXPECT_EQ(get_or_generate_encoding(name), token) << name;
    }
    for (const char* miss : {"", "city", "Cit", "ShelfAllocatorX", "MethodDefinitionPythonX"})
        EXPECT_FALSE(entity_type_lookup_bootstrap(miss).has_value()) << miss;
    EXPECT_FALSE(entity_type_name_lookup_bootstrap({0xb4, 0x7b, 0x4e, 0x93, 0x46}).has_value());
}

TEST(EntityTypeEncoding, RefusesBadNamesAndGoesOnPastTheBootstrap) {
    for (const char* bad : {"", "shelf", "9Lives", "Has_Underscore", "Has Space", "Ärger"})
        EXPECT_EQ(get_or_generate_encoding(bad).error(),
                  std::string("💥💥 Entity type name must be strict PascalCase: ") + bad + " 💥💥");
    // Past the bootstrap table the built-in table answers.
    EXPECT_EQ(get_or_generate_encoding("Event"), (EntityTypeToken{0xb4, 0xe8, 0x59, 0xda, 0xed}));
}
