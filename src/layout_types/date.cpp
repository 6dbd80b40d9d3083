#include "layout_types/date.hpp"

#include <date/date.h>
#include <fmt/format.h>

#include <cstring>
#include <sstream>

namespace qel::layout_types::date {

bool is_leap_year(int year) noexcept { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

std::expected<std::array<std::uint8_t, 5>, std::string> from_components(std::int16_t year, std::uint8_t month,
                                                                        std::uint8_t day) {
    static constexpr std::uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return std::unexpected("Invalid date");
    const int length = kDays[month - 1] + (month == 2 && is_leap_year(year) ? 1 : 0);
    if (day < 1 || day > length) return std::unexpected("Invalid date");
    std::array<std::uint8_t, 5> out{kHeader};
    std::memcpy(out.data() + 1, &year, 2);
    out[3] = month;
    out[4] = day;
    return out;
}

std::expected<std::array<std::uint8_t, 5>, std::string> parse(std::string_view text) {
    std::istringstream in{std::string(text)};
    ::date::year_month_day ymd{};
    in >> ::date::parse("%Y-%m-%d", ymd);
    if (in.fail() || in.peek() != std::char_traits<char>::eof() || !ymd.ok())
        return std::unexpected("Invalid date format");
    // The parser reads at most four year digits, so the year always fits 16 bits.
    return from_components(static_cast<std::int16_t>(static_cast<int>(ymd.year())),
                           static_cast<std::uint8_t>(static_cast<unsigned>(ymd.month())),
                           static_cast<std::uint8_t>(static_cast<unsigned>(ymd.day())));
}

std::string str(std::int16_t year, std::uint8_t month, std::uint8_t day) {
    return fmt::format("{}-{:02}-{:02}", year, month, day);
}

}  // namespace qel::layout_types::date

namespace qel::layout_types {

std::expected<Date_, std::string> Date_::from_components(std::int16_t year, std::uint8_t month, std::uint8_t day) {
    auto b = date::from_components(year, month, day);
    if (!b) return std::unexpected(std::move(b.error()));
    Date_ d;
    d.bytes = *b;
    return d;
}

std::expected<Date_, std::string> Date_::new_(std::string_view text) {
    auto b = date::parse(text);
    if (!b) return std::unexpected(std::move(b.error()));
    Date_ d;
    d.bytes = *b;
    return d;
}

std::int16_t Date_::year() const noexcept {
    std::int16_t y;
    std::memcpy(&y, bytes.data() + 1, 2);
    return y;
}

std::string Date_::str() const { return date::str(year(), month(), day()); }

std::string Date_::pretty_print() const { return "Date('" + str() + "')"; }

}  // namespace qel::layout_types
