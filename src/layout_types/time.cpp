#include "layout_types/time.hpp"

#include <date/date.h>
#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstring>

#include "fx/type_store_manager/entity_type_encoding.hpp"
#include "kit/panic.hpp"
#include "kit/white_space.hpp"
#include "layout_types/any0.hpp"
#include "qel_functions/times/to_time.hpp"
#include "qel_functions/times/unix_time_to_time.hpp"
#include "union_types/type_string.hpp"
#include "various/memory/builders.hpp"
#include "various/memory/error_builder.hpp"

namespace qel::layout_types::time {

namespace {

constexpr std::int64_t kDisplayOffsetSeconds = 8 * 3600;

std::int64_t floor_div(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool all_digits(std::string_view s) noexcept {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// An optional sign, then one or more decimal digits within the signed 64-bit range.
std::optional<std::int64_t> parse_i64(std::string_view s) noexcept {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !all_digits(s)) return std::nullopt;
    // Accumulating with the sign reaches INT64_MIN without passing through +2^63.
    std::int64_t v = 0;
    for (char c : s) {
        const int digit = c - '0';
        if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, negative ? -digit : digit, &v))
            return std::nullopt;
    }
    return v;
}

}  // namespace

std::array<std::uint8_t, 9> encode(std::int64_t ticks) noexcept {
    std::array<std::uint8_t, 9> out{kHeader};
    std::memcpy(out.data() + 1, &ticks, 8);
    return out;
}

std::int64_t ticks(ValueBytes encoded) noexcept {
    std::int64_t t;
    std::memcpy(&t, encoded.data() + 1, 8);
    return t;
}

std::expected<std::int64_t, TimeParsingError> from_unix_timestamp_string(std::string_view text) {
    auto fail = [&](std::string description) {
        return std::unexpected(TimeParsingError{std::move(description), std::string(text)});
    };
    std::string_view s = kit::trim_white_space(text);
    if (s.empty()) return fail("Empty timestamp string");
    const bool negative = s.front() == '-';
    if (negative) s.remove_prefix(1);

    std::string_view seconds_part = s, fraction_part;
    if (auto dot = s.find('.'); dot != std::string_view::npos) {
        seconds_part = s.substr(0, dot);
        fraction_part = s.substr(dot + 1);
        if (fraction_part.find('.') != std::string_view::npos)
            return fail("Invalid timestamp format: multiple decimal points");
    }
    if (seconds_part.empty()) return fail("Missing seconds part");
    auto seconds = parse_i64(seconds_part);
    if (!seconds) return fail(fmt::format("Invalid seconds part: '{}'", seconds_part));

    std::int64_t fraction_ticks = 0;
    if (!fraction_part.empty()) {
        std::string nine(fraction_part.substr(0, 9));
        nine.resize(9, '0');
        if (!all_digits(nine)) return fail(fmt::format("Invalid fractional part: '{}'", fraction_part));
        std::int64_t nanos = 0;
        std::from_chars(nine.data(), nine.data() + 9, nanos);
        fraction_ticks = nanos / 10;
    }

    // Only about ±92 billion seconds fit the tick count: beyond that the count would wrap, so
    // the seconds part is refused as not representable.
    std::int64_t count;
    if (__builtin_mul_overflow(*seconds, kTicksPerSecond, &count) ||
        __builtin_add_overflow(count, fraction_ticks, &count) ||
        (negative && __builtin_sub_overflow(std::int64_t{0}, count, &count)))
        return fail(fmt::format("Invalid seconds part: '{}'", seconds_part));
    return count;
}

ErrorWithoutUID_ time_parsing_error_value(const TimeParsingError& error) {
    return various::memory::build_error_without_uid(kTimeParsingErrorType, [&](various::memory::DictMut_ d) {
        return std::move(d)
            .insert(std::string_view("description"), std::string_view(error.description))
            .insert(std::string_view("input"), std::string_view(error.input));
    });
}

std::expected<Time_, Error_> from_unix_timestamp_string_value(std::string_view text) {
    auto ticks = from_unix_timestamp_string(text);
    if (!ticks) return std::unexpected(*Any0_::from(time_parsing_error_value(ticks.error())).narrow<Error_>());
    return Time_::from_ticks(*ticks);
}

std::int64_t now_ticks() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    if (since_epoch.count() < 0) panic("SystemTime before UNIX EPOCH!");
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - whole);
    const double seconds = static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) * 1e-9;
    return qel_functions::times::unix_seconds_to_ticks(seconds);
}

std::string pretty_print(std::int64_t count) {
    // The floored remainder, formed without seconds × 1e8, which leaves 64 bits at the minimum.
    const std::int64_t seconds = floor_div(count, kTicksPerSecond);
    std::int64_t remainder = count % kTicksPerSecond;
    if (remainder < 0) remainder += kTicksPerSecond;
    const std::int64_t nanos = remainder * 10;
    const std::int64_t local = seconds + kDisplayOffsetSeconds;
    const std::int64_t days = floor_div(local, 86'400);
    const std::int64_t second_of_day = local - days * 86'400;
    const ::date::year_month_day ymd{::date::sys_days{::date::days{days}}};
    const int year = static_cast<int>(ymd.year());

    std::string out = "Time('";
    if (year < 0)
        fmt::format_to(std::back_inserter(out), "-{:04}", -year);
    else
        fmt::format_to(std::back_inserter(out), "{:04}", year);
    fmt::format_to(std::back_inserter(out), "-{:02}-{:02} {:02}:{:02}:{:02}", static_cast<unsigned>(ymd.month()),
                   static_cast<unsigned>(ymd.day()), second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60);
    if (nanos != 0) {
        std::string digits = fmt::format("{:09}", nanos);
        digits.erase(digits.find_last_not_of('0') + 1);
        out += '.';
        out += digits;
    }
    out += " +0800')";
    return out;
}

}  // namespace qel::layout_types::time

namespace qel::layout_types {

Time_ Time_::from_ticks(std::int64_t ticks) noexcept {
    Time_ t;
    t.bytes = time::encode(ticks);
    return t;
}

Time_ Time_::now() { return from_ticks(time::now_ticks()); }

Time_ Time_::from_unix_timestamp(double unix_seconds) noexcept {
    return from_ticks(qel_functions::times::unix_seconds_to_ticks(unix_seconds));
}

std::int64_t Time_::to_underlying_i64() const noexcept { return time::ticks(to_bytes()); }

std::string Time_::pretty_print() const { return time::pretty_print(to_underlying_i64()); }

std::expected<Time_, std::string> Time_::new_(std::string_view text) {
    const Any0_ parsed = qel_functions::times::to_time(String_::new_(text));
    if (auto t = parsed.as<Time_>()) return *t;
    if (parsed.narrow<Error_>()) return std::unexpected(parsed.pretty_print(0, false).first);
    return std::unexpected(std::string("Unexpected return type from to_time"));
}

}  // namespace qel::layout_types
