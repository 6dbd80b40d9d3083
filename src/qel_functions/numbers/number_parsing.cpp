#include "qel_functions/numbers/number_parsing.hpp"

#include <cstring>
#include <string>

#include "fx/codebase_manager/compiled_method.hpp"
#include "kit/debug_text.hpp"
#include "kit/panic.hpp"
#include "kit/white_space.hpp"
#include "qel_functions/numbers/number_conversion.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "union_types/type_string.hpp"

namespace qel::qel_functions::numbers {

namespace {

[[noreturn]] void refuse_int(std::string_view kind) {
    panic("Failed to parse string to int: ParseIntError { kind: " + std::string(kind) + " }");
}

layout_types::Int_ int64_result(std::int64_t n) {
    std::uint8_t enc[9] = {11};
    std::memcpy(enc + 1, &n, 8);
    return *layout_types::Any0_::from(layout_types::Int64_::from_ptr(enc)).to_Int();
}

layout_types::Float64_ float64_result(double x) {
    std::uint8_t enc[9] = {16};
    std::memcpy(enc + 1, &x, 8);
    return layout_types::Float64_::from_ptr(enc);
}

}  // namespace

std::int64_t parse_int(std::string_view text) {
    std::string_view t = kit::trim_white_space(text);
    if (t.empty()) refuse_int("Empty");
    bool negative = false;
    if (t[0] == '+' || t[0] == '-') {
        if (t.size() == 1) refuse_int("InvalidDigit");
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    // Digits are taken from the left and the first fault met decides the kind, so a run of
    // digits that overflows before a stray letter reports the overflow.
    std::int64_t n = 0;
    for (char c : t) {
        if (c < '0' || c > '9') refuse_int("InvalidDigit");
        const int digit = c - '0';
        if (__builtin_mul_overflow(n, 10, &n)) refuse_int(negative ? "NegOverflow" : "PosOverflow");
        if (negative ? __builtin_sub_overflow(n, digit, &n) : __builtin_add_overflow(n, digit, &n))
            refuse_int(negative ? "NegOverflow" : "PosOverflow");
    }
    return n;
}

double parse_float(std::string_view text) {
    const std::string_view t = kit::trim_white_space(text);
    auto x = read_float_text(t);
    if (!x)
        panic(std::string("Failed to parse string to float: ParseFloatError { kind: ") +
              (t.empty() ? "Empty" : "Invalid") + " }");
    return *x;
}

std::string group_digits(std::string_view number_text) {
    std::string_view sign, integer = number_text, fraction;
    if (!integer.empty() && integer[0] == '-') {
        sign = integer.substr(0, 1);
        integer.remove_prefix(1);
    }
    if (const auto dot = integer.find('.'); dot != std::string_view::npos) {
        fraction = integer.substr(dot);
        integer = integer.substr(0, dot);
    }
    std::string out(sign);
    for (std::size_t i = 0; i < integer.size(); ++i) {
        out += integer[i];
        const std::size_t right = integer.size() - 1 - i;
        if (right != 0 && right % 3 == 0) out += ',';
    }
    out += fraction;
    return out;
}

}  // namespace qel::qel_functions::numbers

namespace qn = qel::qel_functions::numbers;

QEL_COMPILED_METHOD(parse_int, 24340f66ebf25a61ac6d, effd3e8c2a90b6397af7, Int_, (String_, s)) {
    return qn::int64_result(qn::parse_int(s.as_str()));
}

QEL_COMPILED_METHOD(parse_float, dde9b4ad3bb5a5ede35a, bd587ddc2967f5a00d39, Float64_, (String_, s)) {
    return qn::float64_result(qn::parse_float(s.as_str()));
}

QEL_COMPILED_METHOD(add_commas_for_readability, fe904bf4720d65ddc884, 32b49a8f589748bdfbdc, String_, (Int_, n)) {
    return qel::union_types::to_String(qn::group_digits(std::to_string(qel::qel_functions::signed_64(n))));
}

QEL_COMPILED_METHOD(add_commas_for_readability, fe904bf4720d65ddc884, 7662791799718d5aa007, String_, (Float64_, x)) {
    double v;
    std::memcpy(&v, x.bytes.data() + 1, 8);
    return qel::union_types::to_String(qn::group_digits(qel::kit::display_f64(v)));
}

QEL_COMPILED_METHOD(add_commas_for_readability, fe904bf4720d65ddc884, 243ca545ece51400b133, String_, (String_, s)) {
    return s;
}
