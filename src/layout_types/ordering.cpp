#include "layout_types/ordering.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>
#include <cstring>

#include "kit/panic.hpp"

namespace qel::layout_types {
namespace {

using V = Any0Variant;

// The integer layouts that have an order (UInt8 and Int128 have none).
bool is_ordered_integer(V v) noexcept {
    return v == V::Int8 || v == V::Int32 || v == V::Int64 || v == V::UInt32 || v == V::UInt64;
}

__int128 integer_value(const Any0_& a) noexcept {
    const std::uint8_t* b = a.handle.data() + 1;
    switch (a.variant()) {
    case V::Int8: return static_cast<std::int8_t>(b[0]);
    case V::Int32: return static_cast<std::int32_t>(read_le_u32(b));
    case V::Int64: return static_cast<std::int64_t>(read_le_u64(b));
    case V::UInt32: return read_le_u32(b);
    case V::UInt64: return read_le_u64(b);
    default: return 0;
    }
}

double as_double(const Any0_& a) noexcept {
    if (a.variant() != V::Float64) return static_cast<double>(integer_value(a));
    double d;
    std::memcpy(&d, a.handle.data() + 1, 8);
    return d;
}

template <class T>
std::strong_ordering order(T x, T y) noexcept {
    return x < y ? std::strong_ordering::less : (y < x ? std::strong_ordering::greater : std::strong_ordering::equal);
}

bool is_string(V v) noexcept { return v == V::StringShort || v == V::StringMedium || v == V::StringLong; }

ValueBytes text_of(const Any0_& a) {
    ValueBytes b = a.to_bytes();
    switch (a.variant()) {
    case V::StringShort: return b.subspan(2);
    case V::StringMedium: return b.subspan(3);
    default: return b.subspan(9);
    }
}

}  // namespace

std::string not_comparable_text(std::string_view a_debug, std::string_view b_debug) {
    return fmt::format("In 'sort': The two args passed into compare were not comparable: {} and {}", a_debug, b_debug);
}

std::strong_ordering compare_values_rs(const Any0_& a, const Any0_& b) {
    const V va = a.variant(), vb = b.variant();
    if (is_ordered_integer(va) && is_ordered_integer(vb)) return order(integer_value(a), integer_value(b));
    if ((va == V::Float64 || is_ordered_integer(va)) && (vb == V::Float64 || is_ordered_integer(vb))) {
        double x = as_double(a), y = as_double(b);
        if (x != x || y != y) panic_unwrap_none();
        return order(x, y);
    }
    if (va == V::Time && vb == V::Time)
        return order(static_cast<std::int64_t>(read_le_u64(a.handle.data() + 1)),
                     static_cast<std::int64_t>(read_le_u64(b.handle.data() + 1)));
    if (va == V::Date && vb == V::Date) {
        auto key = [](const Any0_& d) {
            const std::uint8_t* p = d.handle.data();
            return std::tuple{static_cast<std::int16_t>(read_le_u16(p + 1)), p[3], p[4]};
        };
        auto c = key(a) <=> key(b);
        return c;
    }
    if (is_string(va) && is_string(vb)) {
        ValueBytes x = text_of(a), y = text_of(b);
        return std::lexicographical_compare_three_way(x.begin(), x.end(), y.begin(), y.end());
    }
    panic(not_comparable_text(debug_form(a), debug_form(b)));
}

}  // namespace qel::layout_types
