#pragma once
// Calendar dates of the proleptic Gregorian calendar: header 68, the year as i16 (year 0
// exists), the month and the day as u8 (5 bytes). Dates made here are always valid; bytes read
// from elsewhere print whatever numbers they hold.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "layout_types/layout_handles_generated.hpp"

namespace qel::layout_types::date {

inline constexpr std::uint8_t kHeader = 68;

bool is_leap_year(int year) noexcept;
// The encoding of a valid date, or "Invalid date".
std::expected<std::array<std::uint8_t, 5>, std::string> from_components(std::int16_t year, std::uint8_t month,
                                                                        std::uint8_t day);
// "%Y-%m-%d" and nothing after, through the calendar library's parser; "Invalid date format".
std::expected<std::array<std::uint8_t, 5>, std::string> parse(std::string_view text);

// "2024-01-05", "5-03-07", "-44-03-15".
std::string str(std::int16_t year, std::uint8_t month, std::uint8_t day);

}  // namespace qel::layout_types::date
