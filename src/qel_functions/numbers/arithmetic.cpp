#include "qel_functions/numbers/arithmetic.hpp"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <vector>
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "fx/codebase_manager/pipeline_values.hpp"
#include "kit/panic.hpp"
#include "layout_types/complex_float64.hpp"
#include "layout_types/layout_handle.hpp"
#include "union_types/type_bytes.hpp"
#include "union_types/type_string.hpp"

namespace qel::qel_functions::numbers {

using layout_types::Any0_;
using layout_types::Any0Variant;
namespace cx = layout_types::complex_float64;

namespace {

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

template <std::size_t N>
Any0_ inline_value(Any0Variant v, const std::uint8_t (&bytes)[N]) {
    Any0_ a{};
    a.variant_number = static_cast<std::uint8_t>(v);
    std::memcpy(a.handle.data(), bytes, N);
    return a;
}

template <class T>
Any0_ scalar(Any0Variant v, std::uint8_t header, T x) {
    std::uint8_t b[1 + sizeof(T)] = {header};
    std::memcpy(b + 1, &x, sizeof x);
    return inline_value(v, b);
}

Any0_ int64_value(std::int64_t x) { return scalar(Any0Variant::Int64, 11, x); }
Any0_ int32_value(std::int32_t x) { return scalar(Any0Variant::Int32, 10, x); }
Any0_ float64_value(double x) { return scalar(Any0Variant::Float64, 16, x); }
Any0_ complex_value(cx::Complex c) {
    const auto e = cx::encode(c.real, c.imag);
    std::uint8_t b[17];
    std::memcpy(b, e.data(), 17);
    return inline_value(Any0Variant::ComplexFloat64, b);
}

// The operand kinds the family computes with; everything else is Other.
enum class Kind { Int, Float, Bool, Complex, Other };

struct Operand {
    Kind kind = Kind::Other;
    const Any0_* value = nullptr;
    bool flag = false;
    double real = 0.0;
    double imag = 0.0;
};

template <class T>
T payload(const Any0_& v) {
    T x;
    std::memcpy(&x, v.to_bytes().data() + 1, sizeof x);
    return x;
}

Operand classify(const Any0_& v) {
    Operand o;
    o.value = &v;
    if (v.narrow<layout_types::Int_>()) {
        o.kind = Kind::Int;
        return o;
    }
    switch (v.variant()) {
        case Any0Variant::Float64:
            o.kind = Kind::Float;
            o.real = payload<double>(v);
            break;
        case Any0Variant::Bool:
            o.kind = Kind::Bool;
            o.flag = v.to_bytes().data()[1] != 0;
            break;
        case Any0Variant::ComplexFloat64: {
            o.kind = Kind::Complex;
            const auto c = cx::parts(v.to_bytes());
            o.real = c.real;
            o.imag = c.imag;
            break;
        }
        default: break;
    }
    return o;
}

[[noreturn]] void out_of_range() { qel::panic_unwrap_err("TryFromIntError(())"); }

// Every Int width read as signed 64 bits; a value outside that range fails the call the way an
// unwrapped conversion does.
std::int64_t narrowed(const Any0_& v) {
    const __int128 n = v.narrow<layout_types::Int_>()->to_i128();
    if (n < kMin || n > std::numeric_limits<std::int64_t>::max()) out_of_range();
    return static_cast<std::int64_t>(n);
}

std::int64_t integer(const Operand& o) { return o.kind == Kind::Bool ? (o.flag ? 1 : 0) : narrowed(*o.value); }

double real(const Operand& o) {
    switch (o.kind) {
        case Kind::Int: return static_cast<double>(narrowed(*o.value));
        case Kind::Bool: return o.flag ? 1.0 : 0.0;
        default: return o.real;
    }
}

bool is_real(Kind k) { return k == Kind::Int || k == Kind::Float || k == Kind::Bool; }

std::int64_t wrapping(Arithmetic op, std::int64_t a, std::int64_t b) {
    const auto x = static_cast<std::uint64_t>(a), y = static_cast<std::uint64_t>(b);
    switch (op) {
        case Arithmetic::Add: return static_cast<std::int64_t>(x + y);
        case Arithmetic::Subtract: return static_cast<std::int64_t>(x - y);
        default: return static_cast<std::int64_t>(x * y);
    }
}

// base^k by square-and-multiply on the low 32 bits of the exponent, wrapping.
std::int64_t integer_power(std::int64_t base, std::int64_t exponent) {
    auto k = static_cast<std::uint32_t>(static_cast<std::uint64_t>(exponent));
    std::uint64_t result = 1, b = static_cast<std::uint64_t>(base);
    while (k != 0) {
        if (k & 1) result *= b;
        k >>= 1;
        if (k != 0) b *= b;
    }
    return static_cast<std::int64_t>(result);
}

// x^e with e read as a signed 32-bit number, by repeated squaring in doubles: never `pow`.
double float_int_power(double x, std::int64_t exponent) {
    const auto e = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(exponent)));
    auto k = static_cast<std::uint64_t>(e < 0 ? -static_cast<std::int64_t>(e) : e);
    double result = 1.0, square = x;
    while (k != 0) {
        if (k & 1) result *= square;
        square *= square;
        k >>= 1;
    }
    return e < 0 ? 1.0 / result : result;
}

Any0_ integer_pair(Arithmetic op, const Operand& a, const Operand& b) {
    switch (op) {
        case Arithmetic::Add:
        case Arithmetic::Subtract:
        case Arithmetic::Multiply: {
            const std::int64_t x = integer(a);
            return int64_value(wrapping(op, x, integer(b)));
        }
        case Arithmetic::DivideBy: {
            const double x = real(a);
            return float64_value(x / real(b));
        }
        case Arithmetic::FloorDiv: {
            const std::int64_t n = integer(a), m = integer(b);
            if (m == 0) qel::panic("Attempt to divide by zero in floor_div");
            if (n == kMin && m == -1) qel::panic("attempt to divide with overflow");
            return int64_value(n / m);
        }
        case Arithmetic::Modulo: {
            const std::int64_t m = integer(b);
            if (m == 0)
                qel::panic(
                    "Modulo by 0 is not allowed. The argument to `modulo` QelOp must be a non-zero integer. Got: 0");
            const std::int64_t n = integer(a);
            if (n == kMin && m == -1) qel::panic("attempt to calculate the remainder with overflow");
            return int64_value(n % m);
        }
        case Arithmetic::Power: {
            // An Int to the power of a Bool keeps the Int as it is for true.
            if (a.kind == Kind::Int && b.kind == Kind::Bool) return b.flag ? *a.value : int32_value(1);
            const std::int64_t base = integer(a), e = integer(b);
            if (e < 0) return float64_value(std::pow(static_cast<double>(base), static_cast<double>(e)));
            return int64_value(integer_power(base, e));
        }
    }
    std::abort();
}

Any0_ float_pair(Arithmetic op, const Operand& a, const Operand& b) {
    if (op == Arithmetic::Power && a.kind == Kind::Float && b.kind != Kind::Float)
        return float64_value(float_int_power(a.real, integer(b)));
    const double x = real(a), y = real(b);
    switch (op) {
        case Arithmetic::Add: return float64_value(x + y);
        case Arithmetic::Subtract: return float64_value(x - y);
        case Arithmetic::Multiply: return float64_value(x * y);
        case Arithmetic::DivideBy: return float64_value(x / y);
        case Arithmetic::FloorDiv:
            if (y == 0.0) qel::panic("Attempt to divide by zero in floor_div");
            return float64_value(std::floor(x / y));
        case Arithmetic::Modulo:
            if (y == 0.0) qel::panic("Attempt to divide by zero");
            return float64_value(x - y * std::floor(x / y));
        case Arithmetic::Power: return float64_value(std::pow(x, y));
    }
    std::abort();
}

Any0_ bool_pair(Arithmetic op, const Operand& a, const Operand& b) {
    const int x = a.flag ? 1 : 0, y = b.flag ? 1 : 0;
    switch (op) {
        case Arithmetic::Add: return int32_value(x + y);
        case Arithmetic::Subtract: return int32_value(x - y);
        case Arithmetic::Multiply: return int32_value(x * y);
        case Arithmetic::DivideBy:
            if (y == 0) qel::panic("Attempt to divide by zero in divide_by");
            return int32_value(x);
        case Arithmetic::FloorDiv:
            if (y == 0) qel::panic("Attempt to divide by zero in floor_div");
            return int32_value(x);
        case Arithmetic::Modulo:
            if (y == 0)
                qel::panic("Cannot use the 'modulo' QelOp for two values of type Bool: " +
                           layout_types::debug_form(*a.value) + " and " + layout_types::debug_form(*b.value) +
                           ". Would amount to integer modulo by zero.");
            return int32_value(0);
        case Arithmetic::Power: return int32_value(y == 0 ? 1 : x);
    }
    std::abort();
}

std::optional<Any0_> complex_pair(Arithmetic op, const Operand& a, const Operand& b) {
    const auto complex_or_real = [](Kind k) { return k == Kind::Complex || k == Kind::Int || k == Kind::Float; };
    if (!complex_or_real(a.kind) || !complex_or_real(b.kind)) return std::nullopt;
    const cx::Complex x{real(a), a.kind == Kind::Complex ? a.imag : 0.0};
    const cx::Complex y{real(b), b.kind == Kind::Complex ? b.imag : 0.0};
    const bool both = a.kind == Kind::Complex && b.kind == Kind::Complex;
    switch (op) {
        // With one real operand only the real parts combine: the imaginary part is carried through.
        case Arithmetic::Add:
            if (both) return complex_value({x.real + y.real, x.imag + y.imag});
            return complex_value({x.real + y.real, a.kind == Kind::Complex ? x.imag : y.imag});
        case Arithmetic::Subtract:
            if (both) return complex_value({x.real - y.real, x.imag - y.imag});
            return complex_value({x.real - y.real, a.kind == Kind::Complex ? x.imag : -y.imag});
        case Arithmetic::Multiply:
            return complex_value({x.real * y.real - x.imag * y.imag, x.real * y.imag + x.imag * y.real});
        case Arithmetic::DivideBy: return complex_value(cx::divide_complex(x.real, x.imag, y.real, y.imag));
        case Arithmetic::Power: return complex_value(cx::power(x, y));
        default: return std::nullopt;
    }
}

const char* node_name(Arithmetic op) {
    switch (op) {
        case Arithmetic::Add: return "Add";
        case Arithmetic::Subtract: return "Subtract";
        case Arithmetic::Multiply: return "Multiply";
        case Arithmetic::DivideBy: return "Divide";
        case Arithmetic::FloorDiv: return "FloorDivide";
        case Arithmetic::Modulo: return "Modulo";
        case Arithmetic::Power: return "Power";
    }
    std::abort();
}

const char* refusal_name(Arithmetic op) {
    switch (op) {
        case Arithmetic::Add: return "add";
        case Arithmetic::Subtract: return "subtract";
        case Arithmetic::Multiply: return "multiply";
        case Arithmetic::DivideBy: return "divide_by";
        case Arithmetic::FloorDiv: return "floor_divide";
        case Arithmetic::Power: return "power";
        case Arithmetic::Modulo: break;
    }
    return "modulo";
}

Any0_ on_shelf(const std::vector<std::uint8_t>& encoded) {
    return layout_types::qel_value_from_pointer_no_copy(layout_types::copy_to_shelf(encoded));
}

// The payload `count` times over; a count of zero or less gives nothing.
std::vector<std::uint8_t> repeated(std::span<const std::uint8_t> payload, std::int64_t count) {
    std::vector<std::uint8_t> out;
    if (count <= 0 || payload.empty()) return out;
    std::size_t total = 0;
    if (__builtin_mul_overflow(payload.size(), static_cast<std::uint64_t>(count), &total))
        qel::panic("capacity overflow");
    out.reserve(total);
    for (std::int64_t i = 0; i < count; ++i) out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::span<const std::uint8_t> text_bytes(std::string_view t) {
    return {reinterpret_cast<const std::uint8_t*>(t.data()), t.size()};
}

// Concatenation of two texts or two byte strings, and repetition of either by an Int on either
// side: texts in their narrowest layout, byte strings short or long (never medium).
std::optional<Any0_> sequence_pair(Arithmetic op, const Any0_& lhs, const Any0_& rhs) {
    const auto bl = lhs.narrow<layout_types::Bytes_>(), br = rhs.narrow<layout_types::Bytes_>();
    const auto sl = lhs.narrow<layout_types::String_>(), sr = rhs.narrow<layout_types::String_>();
    if (op == Arithmetic::Add) {
        if (bl && br) {
            std::vector<std::uint8_t> joined(bl->data_as_bytes().begin(), bl->data_as_bytes().end());
            joined.insert(joined.end(), br->data_as_bytes().begin(), br->data_as_bytes().end());
            return on_shelf(union_types::encode_bytes_short_or_long(joined));
        }
        if (sl && sr) return on_shelf(union_types::encode_string(std::string(sl->as_str()) + std::string(sr->as_str())));
        return std::nullopt;
    }
    if (op != Arithmetic::Multiply) return std::nullopt;
    const auto il = lhs.narrow<layout_types::Int_>(), ir = rhs.narrow<layout_types::Int_>();
    const Any0_* sequence = il ? &rhs : ir ? &lhs : nullptr;
    if (!sequence) return std::nullopt;
    const Any0_& count = il ? lhs : rhs;
    if (auto by = sequence->narrow<layout_types::Bytes_>()) {
        const auto out = repeated(by->data_as_bytes(), narrowed(count));
        return on_shelf(union_types::encode_bytes_short_or_long(out));
    }
    if (auto text = sequence->narrow<layout_types::String_>()) {
        const auto out = repeated(text_bytes(text->as_str()), narrowed(count));
        return on_shelf(union_types::encode_string(std::string_view(reinterpret_cast<const char*>(out.data()), out.size())));
    }
    return std::nullopt;
}

bool symbolic(const Any0_& v) { return v.as<layout_types::SymbolicExpression_>().has_value(); }

// A lazy operand is evaluated before anything is decided, the left one first.
Any0_ evaluated(Arithmetic op, const Any0_& v) {
    auto r = fx::codebase_manager::evaluate_lazy_value(*v.as<layout_types::LazyValue_>());
    if (!r) qel::panic(std::string("Error evaluating lazy value in '") + refusal_name(op) + "' QelOp: " + r.error());
    return *r;
}

}  // namespace

Any0_ arithmetic(Arithmetic op, const Any0_& lhs, const Any0_& rhs) {
    const bool lazy_left = lhs.variant() == Any0Variant::LazyValue, lazy_right = rhs.variant() == Any0Variant::LazyValue;
    if (lazy_left || lazy_right) {
        const Any0_ l = lazy_left ? evaluated(op, lhs) : lhs;
        return arithmetic(op, l, lazy_right ? evaluated(op, rhs) : rhs);
    }
    const Operand a = classify(lhs), b = classify(rhs);
    if (is_real(a.kind) && is_real(b.kind)) {
        if (a.kind == Kind::Bool && b.kind == Kind::Bool) return bool_pair(op, a, b);
        if (a.kind != Kind::Float && b.kind != Kind::Float) return integer_pair(op, a, b);
        return float_pair(op, a, b);
    }
    if (auto c = complex_pair(op, a, b)) return *c;
    if (auto q = sequence_pair(op, lhs, rhs)) return *q;
    if (symbolic(lhs) || symbolic(rhs))
        return Any0_::from(layout_types::SymbolicExpression_::new_binary_op(lhs, rhs, node_name(op)));
    if (op == Arithmetic::Modulo)
        qel::panic("Cannot use the 'modulo' QelOp for two values of different types: " + layout_types::debug_form(lhs) +
                   " and " + layout_types::debug_form(rhs));
    qel::panic(std::string("'") + refusal_name(op) + "' Qel Function is not implemented for the given types: " +
               layout_types::debug_form(lhs) + ", " + layout_types::debug_form(rhs));
}

}  // namespace qel::qel_functions::numbers

// The (any, any) methods: what the value classes' operators and the evaluator call.
QEL_COMPILED_METHOD(add, 4baec5234e1bf0a80f13, b791349a06024fd20c3a, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return qel::qel_functions::numbers::arithmetic(qel::qel_functions::numbers::Arithmetic::Add, lhs, rhs);
}
QEL_COMPILED_METHOD(subtract, 0721fd0e9783257ecab0, 9d5331dcabf7f4821fcf, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return qel::qel_functions::numbers::arithmetic(qel::qel_functions::numbers::Arithmetic::Subtract, lhs, rhs);
}
QEL_COMPILED_METHOD(multiply, c6a8098df10a0d904aa6, 1a3a4dd684d12b4b042b, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return qel::qel_functions::numbers::arithmetic(qel::qel_functions::numbers::Arithmetic::Multiply, lhs, rhs);
}
QEL_COMPILED_METHOD(divide_by, 01929795c4498009b6d9, 67ff6c27515d572c1594, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return qel::qel_functions::numbers::arithmetic(qel::qel_functions::numbers::Arithmetic::DivideBy, lhs, rhs);
}
QEL_COMPILED_METHOD(floor_div, f98cf272d1134bc4753b, 981de60a95bb96fcb171, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return qel::qel_functions::numbers::arithmetic(qel::qel_functions::numbers::Arithmetic::FloorDiv, lhs, rhs);
}
QEL_COMPILED_METHOD(modulo, f57a5c40c2c75c0f3d66, 6160d2f184010764a9ef, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return qel::qel_functions::numbers::arithmetic(qel::qel_functions::numbers::Arithmetic::Modulo, lhs, rhs);
}
QEL_COMPILED_METHOD(power, 42c34b80ed3b5c74adb6, 9bbe9d5ca26fec6a282b, Any0_, (Any0_, lhs), (Any0_, rhs)) {
    return qel::qel_functions::numbers::arithmetic(qel::qel_functions::numbers::Arithmetic::Power, lhs, rhs);
}
