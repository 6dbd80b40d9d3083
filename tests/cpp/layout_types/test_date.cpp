#include "layout_types/date.hpp"

#include <gtest/gtest.h>

using namespace qel::layout_types;

TEST(Date, Components) {
    struct Case {
        int year, month, day;
        bool valid;
    };
    const Case cases[] = {
        {2024, 2, 29, true}, {2023, 2, 29, false}, {2024, 0, 1, false},  {2024, 1, 32, false},
        {2024, 13, 1, false}, {0, 2, 29, true},    {1900, 2, 29, false}, {2000, 2, 29, true},
        {-4, 2, 29, true},   {-100, 2, 29, false}, {2024, 4, 31, false}, {2024, 12, 31, true},
        {-32768, 1, 1, true}, {32767, 12, 31, true}, {2024, 1, 0, false},
    };
    for (const auto& c : cases) {
        auto d = Date_::from_components(static_cast<std::int16_t>(c.year), static_cast<std::uint8_t>(c.month),
                                        static_cast<std::uint8_t>(c.day));
        EXPECT_EQ(d.has_value(), c.valid) << c.year << "-" << c.month << "-" << c.day;
        if (d) {
            EXPECT_EQ(d->year(), c.year);
            EXPECT_EQ(d->month(), c.month);
            EXPECT_EQ(d->day(), c.day);
        } else {
            EXPECT_EQ(d.error(), "Invalid date");
        }
    }
}

TEST(Date, Parsing) {
    struct Case {
        const char* text;
        const char* str_or_error;
    };
    const Case cases[] = {
        {"2024-01-05", "2024-01-05"},
        {"2024-02-29", "2024-02-29"},
        {"2023-02-29", "Invalid date format"},
        {"2024-13-01", "Invalid date format"},
        {"2024-00-10", "Invalid date format"},
        {"2024/01/05", "Invalid date format"},
        {"", "Invalid date format"},
        {"2024-01-05T00:00", "Invalid date format"},
        {"2024-01-05 ", "Invalid date format"},
        {"40000-01-01", "Invalid date format"},
    };
    for (const auto& c : cases) {
        auto d = Date_::new_(c.text);
        EXPECT_EQ(d ? d->str() : d.error(), c.str_or_error) << c.text;
    }
}

TEST(Date, TextsAndBytes) {
    auto d = Date_::new_("2024-01-05").value();
    const std::uint8_t expected[5] = {0x44, 0xe8, 0x07, 0x01, 0x05};
    EXPECT_TRUE(std::equal(d.bytes.begin(), d.bytes.end(), expected));
    EXPECT_EQ(d.pretty_print(), "Date('2024-01-05')");
    EXPECT_EQ(d.bytes, Date_::from_components(2024, 1, 5)->bytes);
    EXPECT_EQ(Date_::from_components(5, 3, 7)->str(), "5-03-07");
    EXPECT_EQ(Date_::from_components(-44, 3, 15)->str(), "-44-03-15");
    // Unchecked bytes print whatever they hold.
    auto odd = Date_::from_ptr(std::array<std::uint8_t, 5>{68, 1, 0, 200, 7}.data());
    EXPECT_EQ(odd.str(), "1-200-07");
}
