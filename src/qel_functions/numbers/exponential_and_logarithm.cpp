// exp, log and fermi_dirac: the C library's exp and natural log in doubles. A UInt64 has a method
// of its own, tried before the Int one, so its whole range reads as a double; other Ints are
// narrowed to 64 bits first.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fx/codebase_manager/compiled_method.hpp"
#include "qel_functions/operation_arguments.hpp"

namespace {

template <class L>
double number(const L& x) {
    typename std::conditional_t<std::is_same_v<L, qel::layout_types::UInt64_>, std::uint64_t, double> v;
    std::memcpy(&v, x.bytes.data() + 1, sizeof v);
    return static_cast<double>(v);
}

double integer(const qel::layout_types::Int_& n) { return static_cast<double>(qel::qel_functions::signed_64(n)); }

qel::layout_types::Float64_ float64_value(double x) {
    std::uint8_t b[9] = {16};
    std::memcpy(b + 1, &x, 8);
    return qel::layout_types::Float64_::from_ptr(b);
}

}  // namespace

QEL_COMPILED_METHOD(exp, bd376691366c41c88e99, 6ca95e037e4982820d79, Float64_, (Float64_, data_flow_arg)) {
    return float64_value(std::exp(number(data_flow_arg)));
}

QEL_COMPILED_METHOD(exp, bd376691366c41c88e99, d0ccfee6faa32be91643, Float64_, (UInt64_, data_flow_arg)) {
    return float64_value(std::exp(number(data_flow_arg)));
}

QEL_COMPILED_METHOD(exp, bd376691366c41c88e99, 1a5e43e32fd5cd91297c, Float64_, (Int_, data_flow_arg)) {
    return float64_value(std::exp(integer(data_flow_arg)));
}

QEL_COMPILED_METHOD(log, 5d506449021433b12388, bf97bf004f09800ad4af, Float64_, (Float64_, data_flow_arg)) {
    return float64_value(std::log(number(data_flow_arg)));
}

QEL_COMPILED_METHOD(log, 5d506449021433b12388, e4b2338b0920981533fc, Float64_, (UInt64_, data_flow_arg)) {
    return float64_value(std::log(number(data_flow_arg)));
}

QEL_COMPILED_METHOD(log, 5d506449021433b12388, a8eb3ada98068363503c, Float64_, (Int_, data_flow_arg)) {
    return float64_value(std::log(integer(data_flow_arg)));
}

// 1 / (exp(beta * (energy - mu)) + 1), in that order: a large positive exponent gives exactly
// 0.0 through an infinite exp, a large negative one 1.0.
QEL_COMPILED_METHOD(fermi_dirac, 571c43200d37d090677f, 2495fcda6903214c8ecf, Float64_, (Float64_, energy),
                    (Float64_, mu), (Float64_, beta)) {
    const double d = number(energy) - number(mu);
    const double t = number(beta) * d;
    return float64_value(1.0 / (std::exp(t) + 1.0));
}
