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
#include "layout_types/array_iterators.hpp"
#include "layout_types/container_walkers.hpp"
#include "layout_types/decimal.hpp"
#include "kit/debug_text.hpp"
#include "qel_functions/sequences/concat_two.hpp"
#include "qel_functions/sequences/repeat_sequence.hpp"
#include "various/memory/builders.hpp"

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

std::int64_t narrowed_int(const layout_types::Int_& n) { return narrowed(layout_types::to_any0(n)); }

// The pairs of sequences and sets: concatenation of two texts, byte strings or arrays, repetition
// of one by an Int on either side, the element-wise difference of two arrays, the difference of
// two sets and an array divided by a Float64.
std::optional<Any0_> sequence_pair(Arithmetic op, const Any0_& lhs, const Any0_& rhs) {
    using layout_types::to_any0;
    const auto al = lhs.narrow<layout_types::Array_>(), ar = rhs.narrow<layout_types::Array_>();
    switch (op) {
        case Arithmetic::Add: {
            if (al && ar) return to_any0(sequences::concat_two(*al, *ar));
            const auto sl = lhs.narrow<layout_types::String_>(), sr = rhs.narrow<layout_types::String_>();
            if (sl && sr) return to_any0(sequences::concat_two(*sl, *sr));
            const auto bl = lhs.narrow<layout_types::Bytes_>(), br = rhs.narrow<layout_types::Bytes_>();
            if (bl && br) return to_any0(sequences::concat_two(*bl, *br));
            return std::nullopt;
        }
        case Arithmetic::Subtract: {
            if (al && ar) return to_any0(array_difference(*al, *ar));
            const auto tl = lhs.narrow<layout_types::Set_>(), tr = rhs.narrow<layout_types::Set_>();
            if (tl && tr) return to_any0(set_difference(*tl, *tr));
            return std::nullopt;
        }
        case Arithmetic::DivideBy:
            // Only a Float64 divisor here: an Int divisor of an array has its own method.
            if (al && rhs.variant() == Any0Variant::Float64) return to_any0(array_quotient(*al, payload<double>(rhs)));
            return std::nullopt;
        case Arithmetic::Multiply: break;
        default: return std::nullopt;
    }
    const auto il = lhs.narrow<layout_types::Int_>(), ir = rhs.narrow<layout_types::Int_>();
    const Any0_* sequence = il ? &rhs : ir ? &lhs : nullptr;
    if (!sequence) return std::nullopt;
    const layout_types::Int_& count = il ? *il : *ir;
    if (auto by = sequence->narrow<layout_types::Bytes_>()) return to_any0(sequences::repeat_sequence(*by, narrowed_int(count)));
    if (auto text = sequence->narrow<layout_types::String_>())
        return to_any0(sequences::repeat_sequence(*text, narrowed_int(count)));
    if (auto array = sequence->narrow<layout_types::Array_>())
        return to_any0(sequences::repeat_sequence(*array, narrowed_int(count)));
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

layout_types::SymbolicExpression_ symbolic_node(Arithmetic op, const Any0_& lhs, const Any0_& rhs) {
    return layout_types::SymbolicExpression_::new_binary_op(lhs, rhs, node_name(op));
}

namespace {

using DecimalLeft = layout_types::decimal::Result (*)(const layout_types::DecimalParts&, __int128);
using IntLeft = layout_types::decimal::Result (*)(__int128, const layout_types::DecimalParts&);

struct DecimalOperation {
    const char* failure;
    DecimalLeft decimal_left;
    IntLeft int_left;
};

DecimalOperation decimal_operation(Arithmetic op) {
    namespace dec = layout_types::decimal;
    switch (op) {
        case Arithmetic::Add:
            return {"Decimal addition with Int failed", &dec::add_int,
                    [](__int128 n, const layout_types::DecimalParts& d) { return dec::add_int(d, n); }};
        case Arithmetic::Subtract:
            return {"Decimal subtraction with Int failed", &dec::subtract_int, &dec::int_subtract};
        case Arithmetic::Multiply:
            return {"Decimal multiplication with Int failed", &dec::multiply_int,
                    [](__int128 n, const layout_types::DecimalParts& d) { return dec::multiply_int(d, n); }};
        case Arithmetic::DivideBy:
            return {"Decimal division with Int failed", &dec::divide_by_int, &dec::int_divide_by};
        case Arithmetic::FloorDiv:
            return {"Decimal floor division with Int failed", &dec::floor_divide_by_int, &dec::int_floor_divide_by};
        case Arithmetic::Modulo: return {"Decimal modulo with Int failed", &dec::modulo_int, &dec::int_modulo_by};
        case Arithmetic::Power: return {"Decimal power with Int failed", &dec::pow_int, &dec::int_pow};
    }
    std::abort();
}

layout_types::Decimal_ decimal_value(const char* failure, const layout_types::decimal::Result& r) {
    if (!r) qel::panic(std::string(failure) + ": " + qel::kit::debug_str(r.error()));
    return layout_types::Decimal_::from_parts(r->coefficient, r->scale);
}

}  // namespace

layout_types::Decimal_ decimal_arithmetic(Arithmetic op, const layout_types::Decimal_& d, const layout_types::Int_& n) {
    const DecimalOperation o = decimal_operation(op);
    return decimal_value(o.failure, o.decimal_left(d.parts(), n.to_i128()));
}

layout_types::Decimal_ decimal_arithmetic(Arithmetic op, const layout_types::Int_& n, const layout_types::Decimal_& d) {
    const DecimalOperation o = decimal_operation(op);
    return decimal_value(o.failure, o.int_left(n.to_i128(), d.parts()));
}

layout_types::Array_ array_difference(const layout_types::Array_& lhs, const layout_types::Array_& rhs) {
    const std::uint64_t n = lhs.length(), m = rhs.length();
    if (n != m)
        qel::panic("Cannot use the 'subtract' QelOp for two Arrays of different lengths. Lengths: " +
                   std::to_string(n) + ", " + std::to_string(m));
    namespace mem = various::memory;
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    layout_types::ArrayIterator left = lhs.into_iter(), right = rhs.into_iter();
    while (true) {
        const auto x = left.next(), y = right.next();
        if (!x || !y) break;
        const Operand a = classify(*x), b = classify(*y);
        const bool numbers = (a.kind == Kind::Int || a.kind == Kind::Float) && (b.kind == Kind::Int || b.kind == Kind::Float);
        if (!numbers)
            qel::panic("Cannot subtract two values of different types: " + layout_types::debug_form(*x) + " and " +
                       layout_types::debug_form(*y));
        if (a.kind == Kind::Int && b.kind == Kind::Int) {
            const std::int64_t p = narrowed(*x);
            builder = std::move(builder).append(wrapping(Arithmetic::Subtract, p, narrowed(*y)));
        } else {
            const double p = real(a);
            builder = std::move(builder).append(p - real(b));
        }
    }
    return std::move(builder).freeze();
}

layout_types::Set_ set_difference(const layout_types::Set_& lhs, const layout_types::Set_& rhs) {
    namespace mem = various::memory;
    auto builder = mem::SetMut(mem::Shelf::Default);
    layout_types::IteratorArray1 it = layout_types::set_elements(lhs);
    while (auto e = it.next())
        if (!rhs.contains(*e)) builder = std::move(builder).insert(*e);
    return std::move(builder).freeze();
}

layout_types::Array_ array_quotient(const layout_types::Array_& v, double y) {
    namespace mem = various::memory;
    auto builder = mem::ArrayMut(mem::Shelf::Default);
    layout_types::ArrayIterator it = v.into_iter();
    while (auto e = it.next()) {
        double x;
        if (e->variant() == Any0Variant::Float64)
            x = payload<double>(*e);
        else if (e->narrow<layout_types::Int_>())
            x = static_cast<double>(narrowed(*e));
        else
            qel::panic("Cannot use the 'divide_by' QelOp for an Array that doesn't contain numbers. Found: " +
                       layout_types::debug_form(*e));
        builder = std::move(builder).append(x / y);
    }
    return std::move(builder).freeze();
}

double float64_of(const layout_types::Float64_& x) { return payload<double>(Any0_::from(x)); }

double narrowed_to_double(const layout_types::Int_& n) { return static_cast<double>(narrowed_int(n)); }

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
        return Any0_::from(symbolic_node(op, lhs, rhs));
    if (op == Arithmetic::Modulo)
        qel::panic("Cannot use the 'modulo' QelOp for two values of different types: " + layout_types::debug_form(lhs) +
                   " and " + layout_types::debug_form(rhs));
    qel::panic(std::string("'") + refusal_name(op) + "' Qel Function is not implemented for the given types: " +
               layout_types::debug_form(lhs) + ", " + layout_types::debug_form(rhs));
}

}  // namespace qel::qel_functions::numbers
