#include "fx/log_store/log_level_value.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "qel_functions/numbers/number_conversion.hpp"

namespace qel::fx::log_store {
namespace {

using layout_types::Any0Variant;

std::optional<double> within_range(double level) {
    if (!std::isfinite(level) || level < 0.0 || level > 5.0) return std::nullopt;
    return level == 0.0 ? 0.0 : level;  // -0.0 is the level 0
}

template <class T>
T scalar_payload(const layout_types::Any0_& value) {
    T x;
    std::memcpy(&x, value.to_bytes().data() + 1, sizeof x);
    return x;
}

std::optional<double> named_level(std::string_view lower) {
    static constexpr std::string_view kNames[] = {"trace", "debug", "info", "warn", "error"};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (lower == kNames[i]) return static_cast<double>(i);
    return std::nullopt;
}

}  // namespace

std::optional<double> parse_log_level_value(const layout_types::Any0_& value) {
    if (auto s = value.narrow<layout_types::String_>()) {
        const std::string_view text = s->as_str();
        // Only ASCII letters can make one of the names; other characters need not be lowered.
        std::string lower(text);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (auto named = named_level(lower)) return named;
        auto number = qel_functions::numbers::read_float_text(lower);
        if (!number) return std::nullopt;
        return within_range(*number);
    }
    switch (value.variant()) {
        case Any0Variant::Float64: return within_range(scalar_payload<double>(value));
        case Any0Variant::Float32: return within_range(scalar_payload<float>(value));
        default: break;
    }
    if (auto i = value.to_Int()) {
        auto n = i->to_i64();
        if (!n || *n < 0 || *n > 5) return std::nullopt;
        return static_cast<double>(*n);
    }
    return std::nullopt;
}

}  // namespace qel::fx::log_store
