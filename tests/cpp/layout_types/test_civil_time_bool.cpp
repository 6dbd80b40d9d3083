#include <gtest/gtest.h>

#include "layout_types/any0.hpp"
#include "layout_types/text_forms.hpp"
#include "../test_values.hpp"

using namespace qel::layout_types;

TEST(CivilTime, ParsingChecksInOrder) {
    struct Case {
        const char* text;
        const char* str_or_error;
    };
    const Case cases[] = {
        {"9:5", "09:05:00"}, {"+9:05", "09:05:00"}, {"0009:05", "09:05:00"}, {"23:59:59", "23:59:59"},
        {"00:00", "00:00:00"},
        {"24:00", "Invalid time values"}, {"09:05:60", "Invalid time values"}, {"255:00", "Invalid time values"},
        {"256:00", "Invalid hour"}, {" 09:05", "Invalid hour"}, {"-1:00", "Invalid hour"}, {":", "Invalid hour"},
        {"x:99", "Invalid hour"}, {"09:", "Invalid minute"}, {"09:05:", "Invalid second"},
        {"09", "Invalid time format. Use either 'HH:MM' or 'HH:MM:SS'"},
        {"09:05:00:00", "Invalid time format. Use either 'HH:MM' or 'HH:MM:SS'"},
        {"", "Invalid time format. Use either 'HH:MM' or 'HH:MM:SS'"},
    };
    for (const auto& c : cases) {
        auto t = CivilTime_::new_(c.text);
        EXPECT_EQ(t ? t->str() : t.error(), c.str_or_error) << c.text;
    }
    auto t = CivilTime_::new_("07:08:09").value();
    EXPECT_EQ((std::array<std::uint8_t, 4>{80, 7, 8, 9}), t.bytes);
    EXPECT_EQ(CivilTime_::from_components(23, 59, 59)->str(), "23:59:59");
    EXPECT_EQ(CivilTime_::from_components(24, 0, 0).error(), "Invalid time values");
}

TEST(CivilTime, TextFormsKeepDecodedBytes) {
    test_values::Pool pool;
    Any0_ v = pool({80, 9, 5, 0});
    EXPECT_EQ(v.repr(), "CivilTime('09:05:00')");
    EXPECT_EQ(debug_form(v), "CivilTime(CivilTime('09:05:00'))");
    // Bytes that no constructor makes still print, with as many digits as they need.
    EXPECT_EQ(pool({80, 100, 7, 255}).repr(), "CivilTime('100:07:255')");
}

TEST(Bool, NativeValueAndTextForms) {
    EXPECT_EQ(Bool_::from_native(true).bytes, (std::array<std::uint8_t, 2>{8, 1}));
    EXPECT_EQ(Bool_::from_native(false).bytes, (std::array<std::uint8_t, 2>{8, 0}));
    EXPECT_TRUE(Bool_::from_native(true).to_native());
    EXPECT_EQ(Bool_::from_native(false).pretty_print(), (std::pair<std::string, bool>{"False", false}));
    Bool_ broken{{8, 2}};
    EXPECT_EQ(test_values::panic_text([&] { broken.to_native(); }),
              "Invalid encoding for Bool instance encountered in to_native()");
    EXPECT_EQ(test_values::panic_text([&] { broken.pretty_print(); }), "Invalid Bool value");
}
