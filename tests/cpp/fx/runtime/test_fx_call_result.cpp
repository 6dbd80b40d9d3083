#include "fx/runtime/fx_call_result.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "various/memory/builders.hpp"

using namespace qel::fx::runtime;
using namespace qel::layout_types;

TEST(FxCallResult, SuccessEntityOrTheErrorUnchanged) {
    Any0_ ok = FxCallResult{"Sleep", std::nullopt}.success("✅ Sleep completed");
    ASSERT_EQ(ok.variant(), Any0Variant::EntityUnidentifiedFields);
    auto b = ok.to_bytes();
    const std::vector<std::uint8_t> success_token = {0xd7, 0x36, 0xa7, 0xa9, 0xea};
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 1, b.begin() + 6), success_token);
    std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
    EXPECT_NE(text.find("status"), std::string_view::npos);
    EXPECT_NE(text.find("✅ Sleep completed"), std::string_view::npos);

    Any0_ empty = FxCallResult{"Sleep", std::nullopt}.success("");
    EXPECT_EQ(empty.to_bytes().size(), 6u + 2 + 8 + 2);  // one field "status" holding ""

    // An error value comes back as it is, whatever the message.
    std::vector<std::uint8_t> error = {74, 1, 1, 2, 3, 4, 5, 36, 0};
    Error_ e = qel_value_from_pointer_no_copy(error.data()).narrow<Error_>().value();
    Any0_ back = FxCallResult{"Sleep", e}.success("✅ Sleep completed");
    EXPECT_EQ(back.to_bytes().data(), error.data());
}
