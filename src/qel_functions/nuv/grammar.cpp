// The expression ladder of Nuv, lowest precedence first: conditionals, or, and, not and
// comparison chains, type union, type intersection, sums, products, prefixes and powers, then the
// atom. Operators are applied as soon as both operands are read.
#include <cstring>
#include <limits>

#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "layout_types/array_iterators.hpp"
#include "layout_types/inline_number.hpp"
#include "layout_types/layout_handles_generated.hpp"
#include "qel_functions/numbers/arithmetic.hpp"
#include "qel_functions/numbers/ordering.hpp"
#include "qel_functions/nuv/parser.hpp"
#include "qel_functions/types/type_operations.hpp"
#include "various/equality.hpp"

namespace qel::qel_functions::nuv {

using namespace layout_types;
using numbers::Arithmetic;
using numbers::Ordering;

namespace {

Any0_ bool_value(bool b) { return Any0_::from(Bool_::from_native(b)); }

Any0_ integer_value(__int128 v) {
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return inline_number<std::int32_t>(10, static_cast<std::int32_t>(v));
    if (v >= std::numeric_limits<std::int64_t>::min() && v <= std::numeric_limits<std::int64_t>::max())
        return inline_number<std::int64_t>(11, static_cast<std::int64_t>(v));
    return inline_number<__int128>(12, v);
}

bool native_bool(const Any0_& v) { return v.as<Bool_>()->to_native(); }

// Bools take part in comparisons as the Int32 1 or 0.
Any0_ bool_as_int(const Any0_& v) {
    if (v.variant() != Any0Variant::Bool) return v;
    return inline_number<std::int32_t>(10, native_bool(v) ? 1 : 0);
}

// The general rule of the arithmetic operations: a Decimal with an integer on either side computes
// in decimal (the operations' typed methods for that pair); every other pair is the (any, any)
// method's.
Any0_ computed(Arithmetic op, const Any0_& l, const Any0_& r) {
    const auto ld = l.as<Decimal_>(), rd = r.as<Decimal_>();
    if (ld && r.to_Int()) return Any0_::from(numbers::decimal_arithmetic(op, *ld, *r.to_Int()));
    if (rd && l.to_Int()) return Any0_::from(numbers::decimal_arithmetic(op, *l.to_Int(), *rd));
    return narrow_integer(numbers::arithmetic(op, l, r));
}

enum class Comparison { Equal, NotEqual, LessThanOrEqual, GreaterThanOrEqual, LessThan, GreaterThan };

std::string_view comparison_node(Comparison c) noexcept {
    switch (c) {
    case Comparison::Equal: return "Equal";
    case Comparison::NotEqual: return "NotEqual";
    case Comparison::LessThan: return "LessThan";
    case Comparison::GreaterThan: return "GreaterThan";
    case Comparison::LessThanOrEqual: return "LessThanOrEqual";
    case Comparison::GreaterThanOrEqual: return "GreaterThanOrEqual";
    }
    return "";
}

Any0_ compare(Comparison c, const Any0_& left, const Any0_& right) {
    // A comparison with a Z expression is kept as an expression instead of being answered.
    if (auto z = left.as<ZExpression_>()) return Any0_::from(z->compose_binary_op(right, comparison_node(c)));
    if (auto z = right.as<ZExpression_>()) return Any0_::from(z->compose_binary_op_rev(left, comparison_node(c)));
    const Any0_ l = bool_as_int(left), r = bool_as_int(right);
    switch (c) {
    case Comparison::Equal: return bool_value(various::semantic_equal(l, r));
    case Comparison::NotEqual: return bool_value(!various::semantic_equal(l, r));
    case Comparison::LessThan: return bool_value(numbers::ordering(Ordering::LessThan, l, r));
    case Comparison::GreaterThan: return bool_value(numbers::ordering(Ordering::GreaterThan, l, r));
    case Comparison::LessThanOrEqual: return bool_value(numbers::ordering(Ordering::LessThanOrEqual, l, r));
    case Comparison::GreaterThanOrEqual: return bool_value(numbers::ordering(Ordering::GreaterThanOrEqual, l, r));
    }
    return bool_value(false);
}

// Integer floor division and remainder in 128 bits: the quotient rounds towards minus infinity
// and the remainder takes the divisor's sign.
Any0_ integer_floor_div(__int128 a, __int128 b) {
    if (b == 0) panic("attempt to divide by zero");
    if (a == std::numeric_limits<__int128>::min() && b == -1) panic("attempt to divide with overflow");
    __int128 q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) --q;
    return integer_value(q);
}

Any0_ integer_modulo(__int128 a, __int128 b) {
    if (b == 0) panic("attempt to calculate the remainder with a divisor of zero");
    if (a == std::numeric_limits<__int128>::min() && b == -1) panic("attempt to calculate the remainder with overflow");
    __int128 r = a % b;
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return integer_value(r);
}

std::string symbolic_failure(std::string_view what, const std::string& message) {
    return std::string(what) + kit::debug_str(message);
}

// "this" plus or minus a value, or a value plus or minus "this".
Parsed this_sum(const Any0_& lhs, const Any0_& rhs, bool plus) {
    return Any0_::from(SymbolicExpression_::new_binary_op(lhs, rhs, plus ? "Add" : "Subtract"));
}

std::expected<Any0_, std::string> this_variable() {
    auto var = SymbolicExpression_::new_variable("this");
    if (!var) return std::unexpected(symbolic_failure("failed to construct this expression: ", var.error()));
    return Any0_::from(*var);
}

// The intersection of two types; an intersection among them gives its members instead of itself.
[[gnu::noinline]] Parsed intersection_of(const Any0_& left, const Any0_& right) {
    std::vector<Type_> members;
    for (const Any0_* operand : {&left, &right}) {
        if (auto inter = operand->as<IntersectionType_>()) {
            // Header 49, then the array of member types.
            auto array = qel_value_from_pointer_no_copy(inter->ptr() + 1).narrow<Array_>();
            if (!array) return std::unexpected(std::string("invalid absorbed Nuv intersection type"));
            ArrayIterator it = array->into_iter();
            while (auto m = it.next()) {
                auto t = m->to_Type();
                if (!t) return std::unexpected(std::string("invalid absorbed Nuv intersection type"));
                members.push_back(*t);
            }
        } else {
            members.push_back(*operand->to_Type());
        }
    }
    return Any0_::from(IntersectionType_::new_(members.data(), members.size()));
}

}  // namespace

Any0_ narrow_integer(const Any0_& v) {
    if (auto i = v.to_Int()) return integer_value(i->to_i128());
    return v;
}

std::expected<bool, std::string> truthy(const Any0_& v) {
    switch (kKindOfVariant[v.variant_number]) {
    case Any1Variant::Bool: return native_bool(v);
    case Any1Variant::Nil: return false;
    case Any1Variant::Int: return v.to_Int()->to_i128() != 0;
    case Any1Variant::Float: {
        const ValueBytes b = v.to_bytes();
        if (v.variant() == Any0Variant::Float32) {
            float f;
            std::memcpy(&f, b.data() + 1, 4);
            return f != 0.0f;
        }
        double d;
        std::memcpy(&d, b.data() + 1, 8);
        return d != 0.0;
    }
    case Any1Variant::String: return !v.narrow<String_>()->as_str().empty();
    case Any1Variant::Bytes: return !v.narrow<Bytes_>()->data_as_bytes().empty();
    case Any1Variant::Array: return !v.narrow<Array_>()->is_empty();
    case Any1Variant::Set: return !v.narrow<Set_>()->is_empty();
    case Any1Variant::Dict: return !v.narrow<Dict_>()->is_empty();
    default: return std::unexpected("Nuv truthiness is unsupported for " + debug_form(v));
    }
}

// Negation as the generic method of the unary-minus operation gives it for numbers and Bools:
// integers wrap within their width (unsigned widths widen first), floats flip their sign bit.
Parsed Parser::unary_minus(const Any0_& x) {
    const ValueBytes b = x.to_bytes();
    switch (x.variant()) {
    case Any0Variant::Bool: return integer_value(native_bool(x) ? -1 : 0);
    case Any0Variant::Int8: return integer_value(static_cast<std::int8_t>(-static_cast<std::uint8_t>(b[1])));
    case Any0Variant::Int32: {
        std::uint32_t u;
        std::memcpy(&u, b.data() + 1, 4);
        return integer_value(static_cast<std::int32_t>(0u - u));
    }
    case Any0Variant::Int64: {
        std::uint64_t u;
        std::memcpy(&u, b.data() + 1, 8);
        return integer_value(static_cast<std::int64_t>(0ull - u));
    }
    case Any0Variant::Int128: {
        unsigned __int128 u;
        std::memcpy(&u, b.data() + 1, 16);
        return integer_value(static_cast<__int128>(static_cast<unsigned __int128>(0) - u));
    }
    case Any0Variant::UInt8:
    case Any0Variant::UInt32:
    case Any0Variant::UInt64: return integer_value(-x.to_Int()->to_i128());
    case Any0Variant::Float32: {
        std::uint32_t u;
        std::memcpy(&u, b.data() + 1, 4);
        return inline_number<std::uint32_t>(15, u ^ 0x80000000u);
    }
    case Any0Variant::Float64: {
        std::uint64_t u;
        std::memcpy(&u, b.data() + 1, 8);
        return inline_number<std::uint64_t>(16, u ^ 0x8000000000000000ull);
    }
    default: panic("unary_minus_operator not implemented for type: " + debug_form(x));
    }
}

Parsed Parser::value() {
    if (!enter_level()) return too_deep();
    const std::uint64_t start = pos, start_hazard = hazard_cursor;
    whitespace();
    // One result object for every path: this frame is on the stack once per nesting level.
    Parsed r;
    if (keyword_at("not")) {
        pos = start;
        hazard_cursor = start_hazard;
        r = conditional_expression();
    } else {
        const std::uint64_t atom_start = pos;
        r = atom();
        if (!r || operator_follows()) {
            memo_.armed = true;
            memo_.start = atom_start;
            memo_.end = pos;
            memo_.hazard_cursor = hazard_cursor;
            memo_.outcome = std::move(r);
            pos = start;
            hazard_cursor = start_hazard;
            r = conditional_expression();
        }
    }
    leave_level();
    return r;
}

bool Parser::operator_follows() noexcept {
    if (at_end() || std::strchr(")],:}", source[pos]) != nullptr) return false;
    const std::uint64_t end = pos;
    whitespace();
    bool follows = false;
    if (!at_end()) {
        const char c = source[pos];
        follows = std::strchr("!%&*+-/<=>|", c) != nullptr || keyword_at("if") || keyword_at("and") || keyword_at("or");
    }
    pos = end;
    return follows;
}

Parsed Parser::conditional_expression() {
    Parsed a = or_expression();
    if (!a) return a;
    const std::uint64_t after_a = pos;
    whitespace();
    if (!keyword_at("if")) {
        pos = after_a;
        return a;
    }
    pos += 2;
    Parsed c = or_expression();
    if (!c) return c;
    whitespace();
    if (!keyword_at("else")) return std::unexpected(std::string("Nuv conditional expression requires else"));
    pos += 4;
    Parsed b = nested(&Parser::conditional_expression);
    if (!b) return b;
    auto t = truthy(*c);
    if (!t) return std::unexpected(std::move(t.error()));
    return *t ? a : b;
}

Parsed Parser::or_expression() {
    Parsed left = and_expression();
    if (!left) return left;
    for (;;) {
        const std::uint64_t save = pos;
        whitespace();
        if (!keyword_at("or")) {
            pos = save;
            return left;
        }
        pos += 2;
        Parsed right = and_expression();
        if (!right) return right;
        auto t = truthy(*left);
        if (!t) return std::unexpected(std::move(t.error()));
        if (!*t) left = right;
    }
}

Parsed Parser::and_expression() {
    Parsed left = not_expression();
    if (!left) return left;
    for (;;) {
        const std::uint64_t save = pos;
        whitespace();
        if (!keyword_at("and")) {
            pos = save;
            return left;
        }
        pos += 3;
        Parsed right = not_expression();
        if (!right) return right;
        auto t = truthy(*left);
        if (!t) return std::unexpected(std::move(t.error()));
        if (*t) left = right;
    }
}

Parsed Parser::not_expression() {
    const std::uint64_t save = pos;
    whitespace();
    if (keyword_at("not")) {
        pos += 3;
        Parsed x = nested(&Parser::not_expression);
        if (!x) return x;
        auto t = truthy(*x);
        if (!t) return std::unexpected(std::move(t.error()));
        return bool_value(!*t);
    }
    pos = save;
    Parsed left = type_union_expression();
    if (!left) return left;
    std::size_t count = 0;
    bool chain = true;
    Any0_ last{};
    for (;;) {
        const std::uint64_t before = pos;
        whitespace();
        Comparison op;
        std::size_t len = 2;
        if (starts_with_at("==")) op = Comparison::Equal;
        else if (starts_with_at("!=")) op = Comparison::NotEqual;
        else if (starts_with_at("<=")) op = Comparison::LessThanOrEqual;
        else if (starts_with_at(">=")) op = Comparison::GreaterThanOrEqual;
        else if (at('<')) op = Comparison::LessThan, len = 1;
        else if (at('>')) op = Comparison::GreaterThan, len = 1;
        else {
            pos = before;
            break;
        }
        pos += len;
        Parsed right = type_union_expression();
        if (!right) return right;
        last = compare(op, *left, *right);
        ++count;
        if (!(count == 1 && last.variant() == Any0Variant::ZExpression)) {
            auto t = truthy(last);
            if (!t) return std::unexpected(std::move(t.error()));
            chain = chain && *t;
        }
        left = right;
    }
    if (count == 0) return left;
    if (count == 1) return last;
    return bool_value(chain);
}

Parsed Parser::type_union_expression() {
    Parsed left = type_intersection_expression();
    if (!left) return left;
    for (;;) {
        const std::uint64_t save = pos;
        whitespace();
        if (!at('|')) {
            pos = save;
            return left;
        }
        ++pos;
        Parsed right = type_intersection_expression();
        if (!right) return right;
        auto a = left->to_Type(), b = right->to_Type();
        if (!a || !b) return std::unexpected(std::string("Nuv `|` operands must be types"));
        left = Any0_::from(types::type_union(*a, *b));
    }
}

Parsed Parser::type_intersection_expression() {
    Parsed left = additive_expression();
    if (!left) return left;
    for (;;) {
        const std::uint64_t save = pos;
        whitespace();
        if (!at('&')) {
            pos = save;
            return left;
        }
        ++pos;
        Parsed right = additive_expression();
        if (!right) return right;
        if (!left->to_Type() || !right->to_Type()) return std::unexpected(std::string("Nuv `&` operands must be types"));
        left = intersection_of(*left, *right);
        if (!left) return left;
    }
}

Parsed Parser::additive_expression() {
    Parsed left = multiplicative_expression();
    if (!left) return left;
    for (;;) {
        const std::uint64_t save = pos;
        whitespace();
        if (!at('+') && !at('-')) {
            pos = save;
            return left;
        }
        const bool plus = source[pos] == '+';
        ++pos;
        Parsed right = multiplicative_expression();
        if (!right) return right;
        left = computed(plus ? Arithmetic::Add : Arithmetic::Subtract, *left, *right);
    }
}

Parsed Parser::multiplicative_expression() {
    Parsed left = unary_expression();
    if (!left) return left;
    for (;;) {
        const std::uint64_t save = pos;
        whitespace();
        enum class Op { FloorDiv, Modulo, Divide, Multiply } op;
        if (starts_with_at("//")) op = Op::FloorDiv;
        else if (at('%')) op = Op::Modulo;
        else if (at('/')) op = Op::Divide;
        else if (at('*') && !starts_with_at("**")) op = Op::Multiply;
        else {
            pos = save;
            return left;
        }
        pos += op == Op::FloorDiv ? 2 : 1;
        Parsed right = unary_expression();
        if (!right) return right;
        const auto li = left->to_Int(), ri = right->to_Int();
        switch (op) {
        case Op::Multiply: left = computed(Arithmetic::Multiply, *left, *right); break;
        case Op::Divide: left = computed(Arithmetic::DivideBy, *left, *right); break;
        case Op::Modulo:
            left = li && ri ? integer_modulo(li->to_i128(), ri->to_i128()) : computed(Arithmetic::Modulo, *left, *right);
            break;
        case Op::FloorDiv:
            left = li && ri ? integer_floor_div(li->to_i128(), ri->to_i128()) : computed(Arithmetic::FloorDiv, *left, *right);
            break;
        }
    }
}

Parsed Parser::unary_expression() {
    whitespace();
    while (at('+')) {
        ++pos;
        whitespace();
    }
    if (at('-')) {
        ++pos;
        Parsed x = nested(&Parser::unary_expression);
        if (!x) return x;
        Parsed negated = unary_minus(*x);
        if (!negated) return negated;
        return narrow_integer(*negated);
    }
    if (at('~')) {
        ++pos;
        Parsed x = nested(&Parser::unary_expression);
        if (!x) return x;
        auto t = x->to_Type();
        if (!t) return std::unexpected(std::string("Nuv `~` operand must be a type"));
        return Any0_::from(ComplementType_::new_(*t));
    }
    Parsed a = atom();
    if (!a) return a;
    const std::uint64_t after = pos;
    whitespace();
    if (starts_with_at("**")) {
        pos += 2;
        Parsed exponent = nested(&Parser::unary_expression);
        if (!exponent) return exponent;
        return computed(Arithmetic::Power, *a, *exponent);
    }
    pos = after;
    return a;
}

Parsed Parser::this_expression() {
    pos += 4;
    whitespace();
    if (at_end()) return std::unexpected(std::string("expected operator after this"));
    if (!at('+') && !at('-')) return std::unexpected(std::string("expected plus or minus after this"));
    const bool plus = source[pos] == '+';
    ++pos;
    Parsed right = value();
    if (!right) return right;
    auto var = this_variable();
    if (!var) return var;
    return this_sum(*var, *right, plus);
}

Parsed Parser::value_op_this_suffix(const Any0_& literal) {
    const std::uint64_t save = pos;
    whitespace();
    if (at('+') || at('-')) {
        const bool plus = source[pos] == '+';
        ++pos;
        whitespace();
        if (keyword_at("this")) {
            pos += 4;
            auto var = this_variable();
            if (!var) return var;
            return this_sum(literal, *var, plus);
        }
    }
    pos = save;
    return literal;
}

}  // namespace qel::qel_functions::nuv
