#include "qel_functions/times/to_time.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/time.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::qel_functions::times {

namespace {

// A calendar date and time of day, with the offset east of UTC in seconds.
struct Instant {
    std::int64_t year = 0;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int64_t nanos = 0;
    std::int64_t offset_seconds = 0;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

constexpr std::array<std::string_view, 12> kMonths = {"january", "february", "march",     "april",   "may",      "june",
                                                      "july",    "august",   "september", "october", "november", "december"};

// Reading position over the text; every reader leaves the position unchanged on failure only
// where it says so, since each format attempt starts again from the beginning.
struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at == text.size(); }
    char peek() const { return at < text.size() ? text[at] : '\0'; }
    bool eat(char c) {
        if (peek() != c || done()) return false;
        ++at;
        return true;
    }
    void skip_spaces() {
        while (!done() && is_space(text[at])) ++at;
    }
    bool require_spaces() {
        const std::size_t from = at;
        skip_spaces();
        return at > from;
    }
    // Between `min` and `max` decimal digits.
    std::optional<std::int64_t> digits(int min, int max) {
        std::int64_t v = 0;
        int n = 0;
        while (n < max && !done() && text[at] >= '0' && text[at] <= '9') {
            v = v * 10 + (text[at] - '0');
            ++at;
            ++n;
        }
        if (n < min) return std::nullopt;
        return v;
    }
    // A dot and at least one digit; digits past the ninth are read and dropped (truncation).
    std::optional<std::int64_t> fraction() {
        if (!eat('.')) return std::nullopt;
        std::int64_t nanos = 0;
        int n = 0;
        while (!done() && text[at] >= '0' && text[at] <= '9') {
            if (n < 9) nanos = nanos * 10 + (text[at] - '0');
            ++at;
            ++n;
        }
        if (n == 0) return std::nullopt;
        for (int i = n; i < 9; ++i) nanos *= 10;
        return nanos;
    }
    // An English month name, abbreviated to three letters or in full, in any case.
    std::optional<int> month_name() {
        for (std::size_t m = 0; m < kMonths.size(); ++m) {
            for (std::size_t len : {kMonths[m].size(), std::size_t{3}}) {
                if (text.size() - at < len) continue;
                bool same = true;
                for (std::size_t i = 0; i < len && same; ++i) same = lower(text[at + i]) == kMonths[m][i];
                if (same) {
                    at += len;
                    return static_cast<int>(m + 1);
                }
            }
        }
        return std::nullopt;
    }
    // +hhmm or +hh:mm (the colon optional unless `colon` demands it).
    std::optional<std::int64_t> numeric_offset(bool colon_required) {
        const char sign = peek();
        if (sign != '+' && sign != '-') return std::nullopt;
        ++at;
        auto h = digits(2, 2);
        if (!h) return std::nullopt;
        const bool colon = eat(':');
        if (colon_required && !colon) return std::nullopt;
        auto m = digits(2, 2);
        if (!m || *m > 59) return std::nullopt;
        const std::int64_t s = *h * 3600 + *m * 60;
        return sign == '-' ? -s : s;
    }
};

bool valid(const Instant& t, bool leap_second) {
    static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > kDays[static_cast<std::size_t>(t.month - 1)]) return false;
    const bool leap_year = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
    if (t.month == 2 && t.day == 29 && !leap_year) return false;
    return t.hour <= 23 && t.minute <= 59 && (t.second <= 59 || (leap_second && t.second == 60));
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The UTC instant in ticks of 10 ns; none when it does not fit a signed 64-bit count.
std::optional<std::int64_t> convert_to_i64_timestamp(const Instant& t) {
    const __int128 seconds = static_cast<__int128>(days_from_civil(t.year, t.month, t.day)) * 86400 +
                             t.hour * 3600 + t.minute * 60 + t.second - t.offset_seconds;
    const __int128 ticks = seconds * 100'000'000 + t.nanos / 10;
    if (ticks < INT64_MIN || ticks > INT64_MAX) return std::nullopt;
    return static_cast<std::int64_t>(ticks);
}

// A strftime-style format over the directives %Y %m %d %H %M %S %.f %z %b; a space in the format
// matches any run of white space, and the whole text must be consumed.
std::optional<Instant> match_format(std::string_view text, std::string_view format) {
    Cursor c{text};
    Instant t;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char f = format[i];
        if (f == ' ') {
            c.skip_spaces();
            continue;
        }
        if (f != '%') {
            if (!c.eat(f)) return std::nullopt;
            continue;
        }
        const char d = format[++i];
        if (d == '.') {
            ++i;  // "%.f": an optional fraction
            if (c.peek() == '.') {
                auto n = c.fraction();
                if (!n) return std::nullopt;
                t.nanos = *n;
            }
            continue;
        }
        std::optional<std::int64_t> v;
        switch (d) {
        case 'Y': {
            const bool negative = c.eat('-');
            if (!negative) c.eat('+');
            v = c.digits(1, 9);
            if (!v) return std::nullopt;
            t.year = negative ? -*v : *v;
            continue;
        }
        case 'b': {
            auto m = c.month_name();
            if (!m) return std::nullopt;
            t.month = *m;
            continue;
        }
        case 'z':
            v = c.numeric_offset(false);
            if (!v) return std::nullopt;
            t.offset_seconds = *v;
            continue;
        default: break;
        }
        v = c.digits(1, 2);
        if (!v) return std::nullopt;
        switch (d) {
        case 'm': t.month = static_cast<int>(*v); break;
        case 'd': t.day = static_cast<int>(*v); break;
        case 'H': t.hour = static_cast<int>(*v); break;
        case 'M': t.minute = static_cast<int>(*v); break;
        case 'S': t.second = static_cast<int>(*v); break;
        default: return std::nullopt;
        }
    }
    if (!c.done() || !valid(t, false)) return std::nullopt;
    return t;
}

// RFC 3339: 2024-03-01T12:30:45.25+01:00, with "T", "t" or a space between date and time, and
// "Z", "z" or a numeric offset with a colon.
std::optional<Instant> match_rfc3339(std::string_view text) {
    Cursor c{text};
    Instant t;
    auto y = c.digits(4, 4);
    if (!y || !c.eat('-')) return std::nullopt;
    auto mo = c.digits(2, 2);
    if (!mo || !c.eat('-')) return std::nullopt;
    auto d = c.digits(2, 2);
    if (!d) return std::nullopt;
    if (!c.eat('T') && !c.eat('t') && !c.eat(' ')) return std::nullopt;
    auto h = c.digits(2, 2);
    if (!h || !c.eat(':')) return std::nullopt;
    auto mi = c.digits(2, 2);
    if (!mi || !c.eat(':')) return std::nullopt;
    auto s = c.digits(2, 2);
    if (!s) return std::nullopt;
    t = Instant{*y, static_cast<int>(*mo), static_cast<int>(*d), static_cast<int>(*h), static_cast<int>(*mi),
                static_cast<int>(*s)};
    if (c.peek() == '.') {
        auto n = c.fraction();
        if (!n) return std::nullopt;
        t.nanos = *n;
    }
    if (c.eat('Z') || c.eat('z')) {
        t.offset_seconds = 0;
    } else {
        auto off = c.numeric_offset(true);
        if (!off) return std::nullopt;
        t.offset_seconds = *off;
    }
    if (!c.done() || !valid(t, true)) return std::nullopt;
    return t;
}

// RFC 2822: [Fri,] 01 Mar 2024 12:30[:45] +0100, with the obsolete zone names and two- or
// three-digit years.
std::optional<Instant> match_rfc2822(std::string_view text) {
    static constexpr std::array<std::string_view, 7> kWeekdays = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    Cursor c{text};
    Instant t;
    for (auto w : kWeekdays) {
        if (text.size() >= 3 && lower(text[0]) == w[0] && lower(text[1]) == w[1] && lower(text[2]) == w[2]) {
            c.at = 3;
            c.skip_spaces();
            if (!c.eat(',')) return std::nullopt;
            c.skip_spaces();
            break;
        }
    }
    auto d = c.digits(1, 2);
    if (!d || !c.require_spaces()) return std::nullopt;
    const std::size_t month_at = c.at;
    auto mo = c.month_name();
    if (!mo || c.at - month_at != 3 || !c.require_spaces()) return std::nullopt;
    const std::size_t year_at = c.at;
    auto y = c.digits(2, 9);
    if (!y || !c.require_spaces()) return std::nullopt;
    std::int64_t year = *y;
    std::size_t nd = 0;  // the year's digit count decides the obsolete two- and three-digit forms
    while (c.text[year_at + nd] >= '0' && c.text[year_at + nd] <= '9') ++nd;
    if (nd == 2) year += year < 50 ? 2000 : 1900;
    else if (nd == 3) year += 1900;
    auto h = c.digits(2, 2);
    if (!h) return std::nullopt;
    c.skip_spaces();
    if (!c.eat(':')) return std::nullopt;
    c.skip_spaces();
    auto mi = c.digits(2, 2);
    if (!mi) return std::nullopt;
    std::int64_t s = 0;
    c.skip_spaces();
    if (c.eat(':')) {
        c.skip_spaces();
        auto sv = c.digits(2, 2);
        if (!sv) return std::nullopt;
        s = *sv;
    }
    if (!c.require_spaces()) return std::nullopt;
    t = Instant{year, *mo, static_cast<int>(*d), static_cast<int>(*h), static_cast<int>(*mi), static_cast<int>(s)};
    if (c.peek() == '+' || c.peek() == '-') {
        auto off = c.numeric_offset(false);
        if (!off) return std::nullopt;
        t.offset_seconds = *off;
    } else {
        std::string zone;
        while (!c.done() && ((c.peek() >= 'A' && c.peek() <= 'Z') || (c.peek() >= 'a' && c.peek() <= 'z'))) {
            zone.push_back(lower(c.peek()));
            ++c.at;
        }
        static constexpr std::array<std::pair<std::string_view, int>, 10> kZones = {
            {{"ut", 0}, {"gmt", 0}, {"est", -5}, {"edt", -4}, {"cst", -6}, {"cdt", -5}, {"mst", -7}, {"mdt", -6},
             {"pst", -8}, {"pdt", -7}}};
        bool known = zone.size() == 1 && zone[0] != 'j';  // military zones carry no reliable offset
        for (auto [name, hours] : kZones) {
            if (zone == name) {
                known = true;
                t.offset_seconds = hours * 3600;
            }
        }
        if (!known) return std::nullopt;
    }
    c.skip_spaces();
    if (!c.done() || !valid(t, true)) return std::nullopt;
    return t;
}

std::optional<Instant> match_gmt_forms(std::string_view text) {
    const std::size_t gmt = text.find(" GMT");
    if (gmt == std::string_view::npos) return std::nullopt;
    std::size_t sign = text.rfind(" +");
    if (sign == std::string_view::npos) sign = text.rfind(" -");
    if (sign != std::string_view::npos && gmt < sign) {
        const std::string candidate = std::string(text.substr(0, gmt)) + std::string(text.substr(sign));
        if (auto t = match_format(candidate, "%d %b %Y %H:%M:%S %z")) return t;
        return match_format(candidate, "%b %d %H:%M:%S %Y %z");
    }
    if (!text.ends_with(" GMT")) return std::nullopt;
    std::string_view rest = text;
    while (rest.ends_with(" GMT")) rest.remove_suffix(4);
    if (auto t = match_format(rest, "%d %b %Y %H:%M:%S")) return t;
    return match_format(rest, "%b %d %H:%M:%S %Y");
}

}  // namespace

std::expected<std::int64_t, std::string> parse_datetime_to_i64(std::string_view text) {
    const std::string_view trimmed = trim(text);
    std::optional<Instant> t = match_format(trimmed, "%Y-%m-%d %H:%M:%S%.f %z");
    if (!t) t = match_rfc3339(trimmed);
    if (!t) t = match_rfc2822(trimmed);
    if (!t) t = match_gmt_forms(trimmed);
    std::optional<std::int64_t> ticks;
    if (t) ticks = convert_to_i64_timestamp(*t);
    if (!ticks) return std::unexpected(fmt::format("Unable to parse datetime: '{}'", trimmed));
    return *ticks;
}

layout_types::Any0_ to_time(const layout_types::String_& text) {
    const std::string owned(text.as_str());
    auto ticks = parse_datetime_to_i64(owned);
    if (ticks) return layout_types::Any0_::from(layout_types::Time_::from_ticks(*ticks));
    return layout_types::Any0_::from(various::memory::build_error_without_uid(
        "InvalidTimeFormat", "what", fmt::format("Failed to parse time from string '{}': {}", owned, ticks.error())));
}

}  // namespace qel::qel_functions::times

QEL_COMPILED_METHOD(to_time, dd9925b06ce1ca2e0198, 790c4c7e45f8cc64d1ec, Any0_, (String_, text)) {
    return qel::qel_functions::times::to_time(text);
}
