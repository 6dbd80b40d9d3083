#include "layout_types/time.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "layout_types/container_walkers.hpp"
#include "union_types/type_string.hpp"

using namespace qel::layout_types;

TEST(Time, UnixTimestampStrings) {
    struct Case {
        std::string_view text;
        std::int64_t ticks;
    };
    const Case cases[] = {
        {"  42  ", 4'200'000'000},
        {"+42", 4'200'000'000},
        {"-42", -4'200'000'000},
        {"-0.5", -50'000'000},  // the sign covers the fraction too
        {"-1.5", -150'000'000},
        {"5.", 500'000'000},
        {"1.123456789999", 112'345'678},  // the ninth digit and beyond never count
        {"1.1234567891x", 112'345'678},
        {"1483228800", 148'322'880'000'000'000},
        {"92233720368.54775807", std::numeric_limits<std::int64_t>::max()},
        {"-92233720368.54775807", -std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& c : cases) {
        auto r = time::from_unix_timestamp_string(c.text);
        ASSERT_TRUE(r) << c.text << ": " << r.error().description;
        EXPECT_EQ(*r, c.ticks) << c.text;
    }
}

TEST(Time, UnixTimestampStringErrors) {
    struct Case {
        std::string_view text;
        std::string description;
    };
    const Case cases[] = {
        {"", "Empty timestamp string"},
        {" \t ", "Empty timestamp string"},
        {"1.2.3", "Invalid timestamp format: multiple decimal points"},
        {".5", "Missing seconds part"},
        {"-", "Missing seconds part"},
        {"abc", "Invalid seconds part: 'abc'"},
        {" -abc ", "Invalid seconds part: 'abc'"},  // after trimming and the leading '-'
        {"9223372036854775808", "Invalid seconds part: '9223372036854775808'"},
        {"1.12345678x", "Invalid fractional part: '12345678x'"},
        {"1.+5", "Invalid fractional part: '+5'"},
        {"1.-5", "Invalid fractional part: '-5'"},
        // Seconds that fit 64 bits but not the tick count are refused rather than wrapped.
        {"92233720369", "Invalid seconds part: '92233720369'"},
        {"-92233720369", "Invalid seconds part: '92233720369'"},
        {"92233720368.54775808", "Invalid seconds part: '92233720368'"},
        {"9223372036854775807", "Invalid seconds part: '9223372036854775807'"},
    };
    for (const auto& c : cases) {
        auto r = time::from_unix_timestamp_string(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().description, c.description) << c.text;
        EXPECT_EQ(r.error().input, c.text);  // untrimmed
    }
}

TEST(Time, PrettyPrint) {
    struct Case {
        std::int64_t ticks;
        std::string text;
    };
    const Case cases[] = {
        {0, "Time('1970-01-01 08:00:00 +0800')"},
        {150'000'000, "Time('1970-01-01 08:00:01.5 +0800')"},
        {-1, "Time('1970-01-01 07:59:59.99999999 +0800')"},
        {148'322'880'000'000'000, "Time('2017-01-01 08:00:00 +0800')"},
        {-2'800'000'000, "Time('1970-01-01 07:59:32 +0800')"},
        {1, "Time('1970-01-01 08:00:00.00000001 +0800')"},
        {-62'167'248'000LL * 100'000'000 + 5, "Time('0000-01-01 00:00:00.00000005 +0800')"},
        {std::numeric_limits<std::int64_t>::max(), "Time('4892-10-08 05:52:48.54775807 +0800')"},
        {std::numeric_limits<std::int64_t>::min(), "Time('-0953-03-26 10:07:11.45224192 +0800')"},
    };
    for (const auto& c : cases) EXPECT_EQ(time::pretty_print(c.ticks), c.text) << c.ticks;
}

TEST(Time, HandlesAndUnixSeconds) {
    auto t = Time_::from_unix_timestamp(1483228800);
    EXPECT_EQ(t.to_underlying_i64(), 148'322'880'000'000'000);
    EXPECT_EQ(t.pretty_print(), "Time('2017-01-01 08:00:00 +0800')");
    EXPECT_EQ(Time_::from_unix_timestamp(0).to_underlying_i64(), -2'800'000'000);
    EXPECT_EQ(Time_::from_unix_timestamp(-0.0).to_underlying_i64(), -2'800'000'000);

    auto negative = Time_::from_ticks(-5);
    EXPECT_EQ(negative.to_underlying_i64(), -5);
    const std::uint8_t expected[9] = {67, 0xfb, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    EXPECT_TRUE(std::equal(negative.bytes.begin(), negative.bytes.end(), expected));
    EXPECT_EQ(time::compare(-5, 3), -1);
    EXPECT_EQ(time::compare(3, 3), 0);

    // A present-day clock reading has no correction and lies after 2017.
    const auto now = Time_::now().to_underlying_i64();
    EXPECT_GT(now, 148'322'880'000'000'000);
}

namespace {

std::expected<qel::fx::type_store_manager::EntityTypeToken, std::string> time_error_resolver(std::string_view name) {
    if (name == "TimeParsingError") return qel::fx::type_store_manager::EntityTypeToken{1, 2, 3, 4, 5};
    return std::unexpected(std::string("unknown ") + std::string(name));
}

}  // namespace

// The wire forms' parser answers with an error value: type token, then "description" and
// "input" (the text as passed, untrimmed).
TEST(Time, UnixTimestampStringErrorValues) {
    qel::fx::type_store_manager::install_encoding_resolver(&time_error_resolver);
    auto ok = time::from_unix_timestamp_string_value(" -1.5 ");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->to_underlying_i64(), -150'000'000);

    // Also the overflow of the tick count, which would otherwise wrap around.
    for (const std::string input : {" 1.2.3 ", "92233720369"}) {
        auto failed = time::from_unix_timestamp_string_value(input);
        ASSERT_FALSE(failed.has_value());
        const Any0_ error = to_any0(failed.error());
        ASSERT_EQ(error.variant(), Any0Variant::ErrorWithoutUID);
        const auto bytes = error.to_bytes();
        const std::vector<std::uint8_t> token(bytes.begin() + 2, bytes.begin() + 7);
        EXPECT_EQ(token, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
        auto fields = qel_value_from_pointer_no_copy(bytes.data() + 7).narrow<Dict_>();
        ASSERT_TRUE(fields.has_value());
        auto items = dict_items(*fields);
        std::vector<std::pair<std::string, std::string>> seen;
        while (auto kv = items.next())
            seen.emplace_back(std::string(kv->first.narrow<String_>()->as_str()),
                              std::string(kv->second.narrow<String_>()->as_str()));
        const auto expected = time::from_unix_timestamp_string(input).error();
        EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"description", expected.description},
                                                                           {"input", input}}));
    }
    qel::fx::type_store_manager::install_encoding_resolver(nullptr);
}

// A date-time text goes through the text formats' reader, which is not built yet.
TEST(Time, NewFromTextReadsDateTimes) {
    auto t = Time_::new_("2017-01-01 08:00:00 +0800");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->to_underlying_i64(), 148'322'880'000'000'000);
}
