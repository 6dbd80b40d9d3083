// Times of day: header 80, then hour, minute and second as one byte each.
#include <fmt/format.h>

#include "layout_types/layout_handles_generated.hpp"
#include "layout_types/number_text.hpp"

namespace qel::layout_types {

namespace {
constexpr std::uint8_t kCivilTimeHeader = 80;
}

std::expected<CivilTime_, std::string> CivilTime_::from_components(std::uint8_t hour, std::uint8_t minute,
                                                                   std::uint8_t second) {
    if (hour > 23 || minute > 59 || second > 59) return std::unexpected(std::string("Invalid time values"));
    return CivilTime_{{kCivilTimeHeader, hour, minute, second}};
}

std::expected<CivilTime_, std::string> CivilTime_::new_(std::string_view text) {
    std::string_view pieces[3];
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
        const std::string_view piece = text.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (count == 3) return std::unexpected(std::string("Invalid time format. Use either 'HH:MM' or 'HH:MM:SS'"));
        pieces[count++] = piece;
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (count < 2) return std::unexpected(std::string("Invalid time format. Use either 'HH:MM' or 'HH:MM:SS'"));
    auto hour = number_text::parse_u8(pieces[0]);
    if (!hour) return std::unexpected(std::string("Invalid hour"));
    auto minute = number_text::parse_u8(pieces[1]);
    if (!minute) return std::unexpected(std::string("Invalid minute"));
    std::uint8_t second = 0;
    if (count == 3) {
        auto s = number_text::parse_u8(pieces[2]);
        if (!s) return std::unexpected(std::string("Invalid second"));
        second = *s;
    }
    return from_components(*hour, *minute, second);
}

std::string CivilTime_::str() const { return fmt::format("{:02}:{:02}:{:02}", hour(), minute(), second()); }

std::pair<std::string, bool> CivilTime_::pretty_print() const { return {"CivilTime('" + str() + "')", false}; }

}  // namespace qel::layout_types
