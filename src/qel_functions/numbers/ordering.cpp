#include "qel_functions/numbers/ordering.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <tuple>
#include <optional>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/codebase_manager/pipeline_values.hpp"
#include "kit/panic.hpp"

namespace qel::qel_functions::numbers {

using layout_types::Any0_;
using layout_types::Any0Variant;

namespace {

template <class T>
T payload(const Any0_& v, std::size_t at = 1) {
    T x;
    std::memcpy(&x, v.to_bytes().data() + at, sizeof x);
    return x;
}

const char* name(Ordering op) {
    switch (op) {
        case Ordering::LessThan: return "less_than";
        case Ordering::GreaterThan: return "greater_than";
        case Ordering::LessThanOrEqual: return "less_than_or_equal";
        case Ordering::GreaterThanOrEqual: return "greater_than_or_equal";
    }
    std::abort();
}

// Every Int width read as signed 64 bits; a wider value fails the call the way an unwrapped
// conversion does.
std::int64_t narrowed(const layout_types::Int_& i) {
    const __int128 n = i.to_i128();
    if (n < std::numeric_limits<std::int64_t>::min() || n > std::numeric_limits<std::int64_t>::max())
        qel::panic_unwrap_err("TryFromIntError(())");
    return static_cast<std::int64_t>(n);
}

// The answer of `op` from a three-way result (negative, zero, positive).
template <class T>
bool ordered(Ordering op, const T& a, const T& b) {
    switch (op) {
        case Ordering::LessThan: return a < b;
        case Ordering::GreaterThan: return a > b;
        case Ordering::LessThanOrEqual: return a <= b;
        case Ordering::GreaterThanOrEqual: return a >= b;
    }
    std::abort();
}

bool is_lazy(const Any0_& v) { return v.variant() == Any0Variant::LazyValue; }

Any0_ evaluated(Ordering op, const Any0_& v) {
    auto r = fx::codebase_manager::evaluate_lazy_value(*v.as<layout_types::LazyValue_>());
    if (!r) qel::panic(std::string("Error evaluating lazy value in '") + name(op) + "' QelOp: " + r.error());
    return *r;
}

// The rule for the pair, or none when the op has no rule for it.
std::optional<bool> rule(Ordering op, const Any0_& a, const Any0_& b) {
    const auto ia = a.narrow<layout_types::Int_>(), ib = b.narrow<layout_types::Int_>();
    const bool fa = a.variant() == Any0Variant::Float64, fb = b.variant() == Any0Variant::Float64;
    if (ia && ib) return ordered(op, narrowed(*ia), narrowed(*ib));
    if ((ia || fa) && (ib || fb)) {
        // IEEE comparisons: anything with a NaN is false.
        const double x = ia ? static_cast<double>(narrowed(*ia)) : payload<double>(a);
        const double y = ib ? static_cast<double>(narrowed(*ib)) : payload<double>(b);
        return ordered(op, x, y);
    }
    if (auto sa = a.narrow<layout_types::String_>()) {
        // Unsigned bytes, shorter first on an equal prefix: std::string_view's order over char
        // traits compares as unsigned char.
        if (auto sb = b.narrow<layout_types::String_>()) return ordered(op, sa->as_str(), sb->as_str());
        return std::nullopt;
    }
    if (a.variant() != b.variant()) return std::nullopt;
    switch (a.variant()) {
        case Any0Variant::Time: return ordered(op, payload<std::int64_t>(a), payload<std::int64_t>(b));
        default: break;
    }
    if (op != Ordering::LessThan) return std::nullopt;
    switch (a.variant()) {
        case Any0Variant::Bool: return payload<std::uint8_t>(a) < payload<std::uint8_t>(b);
        case Any0Variant::Date: {
            const auto key = [](const Any0_& v) {
                return std::tuple{payload<std::int16_t>(v), payload<std::uint8_t>(v, 3), payload<std::uint8_t>(v, 4)};
            };
            return key(a) < key(b);
        }
        case Any0Variant::CivilTime: {
            const auto key = [](const Any0_& v) {
                return std::tuple{payload<std::uint8_t>(v), payload<std::uint8_t>(v, 2), payload<std::uint8_t>(v, 3)};
            };
            return key(a) < key(b);
        }
        default: break;
    }
    if (a.narrow<layout_types::Entity_>() && b.narrow<layout_types::Entity_>()) return a.repr() < b.repr();
    return std::nullopt;
}

}  // namespace

bool ordering(Ordering op, const Any0_& lhs, const Any0_& rhs) {
    // The left operand is evaluated before the right.
    if (is_lazy(lhs)) {
        const Any0_ l = evaluated(op, lhs);
        return ordering(op, l, is_lazy(rhs) ? evaluated(op, rhs) : rhs);
    }
    if (auto r = rule(op, lhs, rhs)) return *r;
    if (is_lazy(rhs)) return ordering(op, lhs, evaluated(op, rhs));
    if (lhs.narrow<layout_types::Error_>() || rhs.narrow<layout_types::Error_>()) return false;
    qel::panic(std::string(name(op)) + " is not implemented for the given types: " + layout_types::debug_form(lhs) +
               ", " + layout_types::debug_form(rhs));
}

}  // namespace qel::qel_functions::numbers
