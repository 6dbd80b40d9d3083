// max and min: of two numbers, one of the operands unchanged (an Int keeps its width even when
// it won against a Float64); of an array, its best element by the ordering operations, the first
// of equal ones. An empty array is an expected outcome, answered with an "EmptyArray" error value.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fx/codebase_manager/compiled_method.hpp"
#include "layout_types/array_iterators.hpp"
#include "qel_functions/numbers/ordering.hpp"
#include "qel_functions/operation_arguments.hpp"
#include "various/memory/error_builder.hpp"

namespace {

using qel::layout_types::Any0_;
using qel::qel_functions::numbers::Ordering;

enum class Extreme { Max, Min };

double real(const qel::layout_types::Float64_& x) {
    double v;
    std::memcpy(&v, x.bytes.data() + 1, 8);
    return v;
}

// Ints compare as signed 64 bits (a wider value fails the call); with a Float64, as the nearest
// double of that value.
double real(const qel::layout_types::Int_& n) { return static_cast<double>(qel::qel_functions::signed_64(n)); }

// Whether `a` strictly beats `b`: equal operands and any NaN give `b`.
template <class A, class B>
bool first_wins(Extreme e, const A& a, const B& b) {
    if constexpr (std::is_same_v<A, qel::layout_types::Int_> && std::is_same_v<B, qel::layout_types::Int_>) {
        const std::int64_t x = qel::qel_functions::signed_64(a), y = qel::qel_functions::signed_64(b);
        return e == Extreme::Max ? x > y : x < y;
    } else {
        const double x = real(a), y = real(b);
        return e == Extreme::Max ? x > y : x < y;
    }
}

template <class A, class B>
Any0_ pick(Extreme e, const A& a, const B& b) {
    auto as_any = [](const auto& v) {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, qel::layout_types::Int_>)
            return qel::layout_types::to_any0(v);
        else
            return Any0_::from(v);
    };
    return first_wins(e, a, b) ? as_any(a) : as_any(b);
}

Any0_ best_element(Extreme e, const qel::layout_types::Array_& array) {
    auto it = array.into_iter();
    auto best = it.next();
    if (!best) {
        const std::string_view what =
            e == Extreme::Max ? "Cannot find max of an empty array" : "Cannot find min of an empty array";
        return Any0_::from(qel::various::memory::build_error_without_uid("EmptyArray", "what", what));
    }
    const Ordering better = e == Extreme::Max ? Ordering::GreaterThan : Ordering::LessThan;
    while (auto x = it.next())
        if (qel::qel_functions::numbers::ordering(better, *x, *best)) best = x;
    return *best;
}

}  // namespace

QEL_COMPILED_METHOD(max, 916a44a6cbbfab509c81, 2f2b1d926d8bd5ba281d, Float64_, (Float64_, data_flow_arg),
                    (Float64_, rhs)) {
    return first_wins(Extreme::Max, data_flow_arg, rhs) ? data_flow_arg : rhs;
}

QEL_COMPILED_METHOD(max, 916a44a6cbbfab509c81, f224010994e1f45aeab3, Int_, (Int_, data_flow_arg), (Int_, rhs)) {
    return first_wins(Extreme::Max, data_flow_arg, rhs) ? data_flow_arg : rhs;
}

QEL_COMPILED_METHOD(max, 916a44a6cbbfab509c81, 353f68806b39a3f675b1, Any0_, (Float64_, data_flow_arg),
                    (Int_, rhs)) {
    return pick(Extreme::Max, data_flow_arg, rhs);
}

QEL_COMPILED_METHOD(max, 916a44a6cbbfab509c81, 867d964b48d3909faa67, Any0_, (Int_, data_flow_arg),
                    (Float64_, rhs)) {
    return pick(Extreme::Max, data_flow_arg, rhs);
}

QEL_COMPILED_METHOD(max, 916a44a6cbbfab509c81, e0999a898aed8a908eed, Any0_, (Array_, v)) {
    return best_element(Extreme::Max, v);
}

QEL_COMPILED_METHOD(min, 56819a040b60c2390c09, a6c2b7486b7d552e8ea3, Float64_, (Float64_, data_flow_arg),
                    (Float64_, rhs)) {
    return first_wins(Extreme::Min, data_flow_arg, rhs) ? data_flow_arg : rhs;
}

QEL_COMPILED_METHOD(min, 56819a040b60c2390c09, 8ac3af5398870d01b8db, Int_, (Int_, data_flow_arg), (Int_, rhs)) {
    return first_wins(Extreme::Min, data_flow_arg, rhs) ? data_flow_arg : rhs;
}

QEL_COMPILED_METHOD(min, 56819a040b60c2390c09, 23d4f4819715ade9a12c, Any0_, (Float64_, data_flow_arg),
                    (Int_, rhs)) {
    return pick(Extreme::Min, data_flow_arg, rhs);
}

QEL_COMPILED_METHOD(min, 56819a040b60c2390c09, e0e4c3e5552e4da8f4bf, Any0_, (Int_, data_flow_arg),
                    (Float64_, rhs)) {
    return pick(Extreme::Min, data_flow_arg, rhs);
}

QEL_COMPILED_METHOD(min, 56819a040b60c2390c09, 594331440d5a1d6cb374, Any0_, (Array_, v)) {
    return best_element(Extreme::Min, v);
}
