#include "qel_functions/times/calendar_values.hpp"

#include <fmt/format.h>

#include <cctype>
#include <cstdint>
#include <optional>

#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::times {

using layout_types::Any0_;
using layout_types::Int_;

namespace {

Any0_ error(std::string_view type, const std::string& what) {
    return Any0_::from(various::memory::build_error_without_uid(type, "what", what));
}

std::optional<std::int64_t> as_i64(const Int_& n) {
    const __int128 x = n.to_i128();
    if (x < INT64_MIN || x > INT64_MAX) return std::nullopt;
    return static_cast<std::int64_t>(x);
}

// One component: converted, then tested against its range; the first failure is the answer.
struct Component {
    const Int_& value;
    const char* title;  // "Hour"
    const char* name;   // "hour"
    std::int64_t low, high;
};

std::expected<std::int64_t, std::string> checked(const Component& c, const char* operation) {
    auto x = as_i64(c.value);
    if (!x) return std::unexpected(fmt::format("{} could not be converted to i64", c.title));
    if (*x < c.low || *x > c.high)
        return std::unexpected(fmt::format("Invalid {} in {}. The {} must be between {} and {}. Got {}", c.name,
                                           operation, c.name, c.low, c.high, *x));
    return *x;
}

constexpr const char* kInvalidTime = "InvalidTimeFormat";
constexpr const char* kInvalidDate = "InvalidDateFormat";

// The year that a date text starts with (an optional sign, then digits up to the first "-"
// after them) when it lies outside what a date holds: the parser would refuse such a text
// without saying why.
std::optional<std::string> year_out_of_range(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == digits || i >= text.size() || text[i] != '-') return std::nullopt;
    std::string_view number = text.substr(0, i);
    std::string_view magnitude = number.substr(digits);
    while (magnitude.size() > 1 && magnitude.front() == '0') magnitude.remove_prefix(1);
    if (magnitude.size() <= 5) {
        const std::int64_t m = std::stoll(std::string(magnitude));
        const std::int64_t y = number.front() == '-' ? -m : m;
        if (y >= INT16_MIN && y <= INT16_MAX) return std::nullopt;
    }
    return std::string(number);
}

}  // namespace

Any0_ civil_time_from_components(const Int_& hour, const Int_& minute, const Int_& second) {
    constexpr const char* op = "to_civil_time";
    auto h = checked({hour, "Hour", "hour", 0, 23}, op);
    if (!h) return error(kInvalidTime, h.error());
    auto m = checked({minute, "Minute", "minute", 0, 59}, op);
    if (!m) return error(kInvalidTime, m.error());
    auto s = checked({second, "Second", "second", 0, 59}, op);
    if (!s) return error(kInvalidTime, s.error());
    auto t = layout_types::CivilTime_::from_components(static_cast<std::uint8_t>(*h), static_cast<std::uint8_t>(*m),
                                                       static_cast<std::uint8_t>(*s));
    if (!t)
        return error(kInvalidTime, fmt::format("Invalid time in to_civil_time. The time must be specified as (hour, "
                                               "minute, second). Got {}:{}:{}: {}",
                                               *h, *m, *s, t.error()));
    return Any0_::from(*t);
}

Any0_ civil_time_from_text(std::string_view text) {
    auto t = layout_types::CivilTime_::new_(text);
    if (!t)
        return error(kInvalidTime, fmt::format("Failed to parse time from string '{}': {}. Valid times must be of the "
                                               "format HH:MM or HH:MM:SS",
                                               text, t.error()));
    return Any0_::from(*t);
}

Any0_ date_from_components(const Int_& year, const Int_& month, const Int_& day) {
    constexpr const char* op = "to_date";
    auto y = checked({year, "Year", "year", INT16_MIN, INT16_MAX}, op);
    if (!y) return error(kInvalidDate, y.error());
    auto m = checked({month, "Month", "month", 1, 12}, op);
    if (!m) return error(kInvalidDate, m.error());
    auto d = checked({day, "Day", "day", 1, 31}, op);
    if (!d) return error(kInvalidDate, d.error());
    auto date = layout_types::Date_::from_components(static_cast<std::int16_t>(*y), static_cast<std::uint8_t>(*m),
                                                     static_cast<std::uint8_t>(*d));
    if (!date)
        return error(kInvalidDate, fmt::format("Invalid date in to_date. The date must be specified as (year, month, "
                                               "day). Got {}-{}-{}: {}",
                                               *y, *m, *d, date.error()));
    return Any0_::from(*date);
}

Any0_ date_from_text(std::string_view text) {
    std::string reason;
    if (auto year = year_out_of_range(text)) {
        reason = fmt::format("Invalid year {}: the year must be between {} and {}", *year, INT16_MIN, INT16_MAX);
    } else {
        auto date = layout_types::Date_::new_(text);
        if (date) return Any0_::from(*date);
        reason = date.error();
    }
    return error(kInvalidDate, fmt::format("Failed to parse date from string '{}': {}. Valid dates *must* be of the "
                                           "format YYYY-MM-DD",
                                           text, reason));
}

}  // namespace qel::qel_functions::times
