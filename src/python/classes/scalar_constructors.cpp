// Conversions of Python objects into scalar values. Each class tries its kinds of argument in a
// fixed order (an integer by the index protocol, a number by the float protocol, a text) and the
// first that applies decides; a failed attempt leaves no Python error behind.
#include "python/classes/scalar_constructors.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "layout_types/number_text.hpp"
#include "python/arguments.hpp"
#include "python/conversion.hpp"

namespace qel::python {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace nt = layout_types::number_text;

namespace {

template <class T>
Any0_ inline_value(Any0Variant v, std::uint8_t header, T x) {
    Any0_ a{};
    a.variant_number = static_cast<std::uint8_t>(v);
    a.handle[0] = header;
    std::memcpy(a.handle.data() + 1, &x, sizeof x);
    return a;
}

// The integer of the index protocol when it fits 128 bits; none otherwise (also when the object
// has no index conversion or its conversion fails).
std::optional<__int128> index_value(PyObject* x) {
    if (!PyIndex_Check(x)) return std::nullopt;
    PyRef index = PyRef::steal(PyNumber_Index(x));
    if (!index) {
        PyErr_Clear();
        return std::nullopt;
    }
    int overflow = 0;
    long long v = PyLong_AsLongLongAndOverflow(index.get(), &overflow);
    if (v == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        return std::nullopt;
    }
    if (!overflow) return v;
    PyRef sixty_four = PyRef::checked(PyLong_FromLong(64));
    PyRef high = PyRef::checked(PyNumber_Rshift(index.get(), sixty_four.get()));
    long long hi = PyLong_AsLongLongAndOverflow(high.get(), &overflow);
    if (overflow || (hi == -1 && PyErr_Occurred())) {
        PyErr_Clear();
        return std::nullopt;
    }
    PyRef mask = PyRef::checked(PyLong_FromUnsignedLongLong(~0ULL));
    PyRef low = PyRef::checked(PyNumber_And(index.get(), mask.get()));
    unsigned long long lo = PyLong_AsUnsignedLongLong(low.get());
    if (lo == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw PythonErrorSet{};
    return static_cast<__int128>((static_cast<unsigned __int128>(static_cast<__int128>(hi)) << 64) | lo);
}

// The double of the float protocol (float, int, __float__ or __index__); none when it fails.
std::optional<double> float_value(PyObject* x) {
    double v = PyFloat_AsDouble(x);
    if (v == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return std::nullopt;
    }
    return v;
}

// The UTF-8 text of a str; none for other objects. A str that cannot be encoded (lone
// surrogates) is given as a text no parser accepts.
std::optional<std::string_view> text_value(PyObject* x) {
    if (!PyUnicode_Check(x)) return std::nullopt;
    Py_ssize_t n = 0;
    const char* s = PyUnicode_AsUTF8AndSize(x, &n);
    if (!s) {
        PyErr_Clear();
        return std::string_view("\xff");
    }
    return std::string_view(s, static_cast<std::size_t>(n));
}

// The rules of one integer class.
struct IntegerRules {
    Any0Variant layout;
    std::uint8_t header;
    const char* short_name;  // "i8", "u64", ...
    const char* class_name;  // "Int8_", ...
    __int128 min, max;       // the payload's range
    double float_min;        // accepted doubles: float_min <= x, and x <= float_max (or < when exclusive)
    double float_max;
    bool float_max_exclusive;
    bool nan_is_zero;        // UInt8_ and UInt32_ take NaN as 0; the others refuse it
};

constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;
constexpr double kTwo127 = 170141183460469231731687303715884105728.0;
constexpr __int128 kI128Max = static_cast<__int128>(~static_cast<unsigned __int128>(0) >> 1);

const IntegerRules kInt8{Any0Variant::Int8, 9, "i8", "Int8_", INT8_MIN, INT8_MAX, -128.0, 127.0, false, false};
const IntegerRules kInt32{Any0Variant::Int32, 10, "i32", "Int32_", INT32_MIN, INT32_MAX, -2147483648.0, 2147483647.0, false, false};
const IntegerRules kInt64{Any0Variant::Int64, 11, "i64", "Int64_", INT64_MIN, INT64_MAX, -kTwo63, kTwo63, true, false};
const IntegerRules kInt128{Any0Variant::Int128, 12, "i128", "Int128_", -kI128Max - 1, kI128Max, -kTwo127, kTwo127, true, false};
const IntegerRules kUInt64{Any0Variant::UInt64, 14, "u64", "UInt64_", 0, UINT64_MAX, 0.0, kTwo64, true, false};
const IntegerRules kUInt8{Any0Variant::UInt8, 79, "u8", "UInt8_", 0, UINT8_MAX, 0.0, 255.0, false, true};
const IntegerRules kUInt32{Any0Variant::UInt32, 13, "u32", "UInt32_", 0, UINT32_MAX, 0.0, 4294967295.0, false, true};

Any0_ integer_value(const IntegerRules& r, __int128 v) {
    switch (r.layout) {
    case Any0Variant::Int8: return inline_value(r.layout, r.header, static_cast<std::int8_t>(v));
    case Any0Variant::Int32: return inline_value(r.layout, r.header, static_cast<std::int32_t>(v));
    case Any0Variant::Int64: return inline_value(r.layout, r.header, static_cast<std::int64_t>(v));
    case Any0Variant::Int128: return inline_value(r.layout, r.header, v);
    case Any0Variant::UInt64: return inline_value(r.layout, r.header, static_cast<std::uint64_t>(v));
    case Any0Variant::UInt8: return inline_value(r.layout, r.header, static_cast<std::uint8_t>(v));
    default: return inline_value(r.layout, r.header, static_cast<std::uint32_t>(v));
    }
}

// The text step: Int32_ reads a signed 64-bit number and checks its own range after.
std::expected<__int128, std::string> parse_integer_text(const IntegerRules& r, std::string_view t) {
    auto widen = [](auto parsed) -> std::expected<__int128, std::string> {
        if (!parsed) return std::unexpected(std::move(parsed.error()));
        return static_cast<__int128>(*parsed);
    };
    switch (r.layout) {
    case Any0Variant::Int8: return widen(nt::parse_i8(t));
    case Any0Variant::Int32: {
        auto v = nt::parse_i64(t);
        if (!v) return std::unexpected(std::move(v.error()));
        if (*v < INT32_MIN || *v > INT32_MAX)
            return std::unexpected("String value out of range for i32: " + std::to_string(*v));
        return *v;
    }
    case Any0Variant::Int64: return widen(nt::parse_i64(t));
    case Any0Variant::Int128: return widen(nt::parse_i128(t));
    case Any0Variant::UInt64: return widen(nt::parse_u64(t));
    case Any0Variant::UInt8: return widen(nt::parse_u8(t));
    default: return widen(nt::parse_u32(t));
    }
}

Any0_ integer_new_py(const IntegerRules& r, PyObject* x) {
    // 1. The index protocol. Int32_ reads 64 bits and refuses what its own range lacks; the
    // other classes move on to the float step.
    if (auto v = index_value(x)) {
        if (*v >= r.min && *v <= r.max) return integer_value(r, *v);
        if (r.layout == Any0Variant::Int32 && *v >= INT64_MIN && *v <= INT64_MAX)
            raise_value_error("Integer value out of range for i32: " + kit::to_string_i128(*v));
    }
    // 2. The float protocol, range-checked in doubles and truncated toward zero. NaN is taken
    // as 0 by the unsigned 8- and 32-bit classes and refused by the others, as are the doubles
    // one past the largest payload value (2^63, 2^64, 2^127).
    if (auto d = float_value(x)) {
        const double v = *d;
        if (std::isnan(v) && r.nan_is_zero) return integer_value(r, 0);
        const bool in_range = v >= r.float_min && (r.float_max_exclusive ? v < r.float_max : v <= r.float_max);
        if (!in_range)
            raise_value_error(std::string("Float value out of range for ") + r.short_name + ": " + kit::display_f64(v));
        return integer_value(r, static_cast<__int128>(std::trunc(v)));
    }
    // 3. A text.
    if (auto t = text_value(x)) {
        auto v = parse_integer_text(r, *t);
        if (!v) raise_value_error(v.error());
        return integer_value(r, *v);
    }
    raise_value_error(std::string("Invalid input type in ") + r.class_name + " Py constructor. Must be " +
                      r.short_name + ", f64, or str");
}

Any0_ float64_new_py(PyObject* x) {
    if (auto d = float_value(x)) return inline_value(Any0Variant::Float64, 16, *d);
    if (auto t = text_value(x)) {
        auto v = nt::parse_f64(*t);
        if (!v) raise_value_error(v.error());
        return inline_value(Any0Variant::Float64, 16, *v);
    }
    raise_value_error("Invalid input type in Float64_ Py constructor. Must be f64, f64, or str");
}

Any0_ float32_new_py(PyObject* x) {
    // Rounded to the nearest single-precision float; beyond its range, the infinity of the sign.
    if (auto d = float_value(x)) return inline_value(Any0Variant::Float32, 15, static_cast<float>(*d));
    if (auto t = text_value(x)) {
        auto v = nt::parse_f32(*t);
        if (!v) raise_value_error(v.error());
        return inline_value(Any0Variant::Float32, 15, *v);
    }
    raise_value_error("Invalid input type in Float32_ Py constructor. Must be f32, f64, or str");
}

Any0_ bool_new_py(PyObject* x) {
    auto value = py_to_qel_enum(x);
    if (!value) qel::panic("Error converting to Bool: " + kit::debug_str(value.error()));
    if (value->variant() != Any0Variant::Bool) raise_value_error("Expected a bool object");
    return *value;
}

Any0_ civil_time_new_py(PyObject* x) {
    std::string_view text = argument_str(x, "time_str");
    auto t = layout_types::CivilTime_::new_(text);
    if (!t) raise_value_error(t.error());
    return Any0_::from(*t);
}

// Decimal_ and Time_ take a str only, parsed by their layout.
Any0_ decimal_new_py(PyObject* x) {
    std::string_view text = argument_str(x, "decimal_str");
    auto d = layout_types::Decimal_::from_str(text);
    if (!d) raise_value_error(d.error());
    return Any0_::from(*d);
}

Any0_ time_new_py(PyObject* x) {
    std::string_view text = argument_str(x, "datetime_str");
    auto t = layout_types::Time_::new_(text);
    if (!t) raise_value_error(t.error());
    return Any0_::from(*t);
}

}  // namespace

std::optional<Any0_> scalar_new_py(Any0Variant layout, PyObject* x) {
    switch (layout) {
    case Any0Variant::Bool: return bool_new_py(x);
    case Any0Variant::UInt8: return integer_new_py(kUInt8, x);
    case Any0Variant::UInt32: return integer_new_py(kUInt32, x);
    case Any0Variant::Int8: return integer_new_py(kInt8, x);
    case Any0Variant::Int32: return integer_new_py(kInt32, x);
    case Any0Variant::Int64: return integer_new_py(kInt64, x);
    case Any0Variant::Int128: return integer_new_py(kInt128, x);
    case Any0Variant::UInt64: return integer_new_py(kUInt64, x);
    case Any0Variant::Float32: return float32_new_py(x);
    case Any0Variant::Float64: return float64_new_py(x);
    case Any0Variant::CivilTime: return civil_time_new_py(x);
    case Any0Variant::Decimal: return decimal_new_py(x);
    case Any0Variant::Time: return time_new_py(x);
    default: return std::nullopt;
    }
}

PyRef py_int_from_i128(__int128 v) {
    if (v >= INT64_MIN && v <= INT64_MAX) return PyRef::checked(PyLong_FromLongLong(static_cast<long long>(v)));
    // High half (signed) shifted up, low half added.
    PyRef high = PyRef::checked(PyLong_FromLongLong(static_cast<long long>(v >> 64)));
    PyRef sixty_four = PyRef::checked(PyLong_FromLong(64));
    PyRef shifted = PyRef::checked(PyNumber_Lshift(high.get(), sixty_four.get()));
    PyRef low = PyRef::checked(PyLong_FromUnsignedLongLong(static_cast<unsigned long long>(v)));
    return PyRef::checked(PyNumber_Or(shifted.get(), low.get()));
}

}  // namespace qel::python
